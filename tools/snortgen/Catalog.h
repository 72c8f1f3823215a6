#pragma once
// The signatures and classes that sample alerts are drawn from: a few hundred names in the
// style of Snort's rule sets, each with the protocol of the packets it fires on and, for
// most, a class. Preprocessor and decoder events and the port-scan pseudo alerts have none.

#include <string>
#include <vector>

namespace snortgen {

// Which header rows an alert has besides event and iphdr.
enum class Proto { TCP, UDP, ICMP, Raw };
constexpr int kProtos = 4;

struct SigClass {
    std::string name;
    int priority;
};

struct Signature {
    std::string name;
    int classIndex; // into Catalog::classes; -1 for no class
    Proto proto;
    int port; // the destination port it is about; 0 for any
    int priority;
    int gid;
    int sid;
    int rev;
};

struct Catalog {
    std::vector<SigClass> classes;
    std::vector<Signature> signatures;
};

// Always the same catalog, in the same order.
const Catalog& TheCatalog();

} // namespace snortgen
