// PcapFile: a capture file of rebuilt packets (AlertPacket.h), written with libpcap's dump API
// as raw IPv4 packets, each with its alert's time. It writes to a descriptor it is given (a dup
// of it: the caller keeps its own and decides what becomes of the file), so that the file can be
// made under a temporary name and renamed once whole. libpcap's types stay out of this header.
// One thread at a time.
#pragma once

#include "AlertPacket.h"

#include <memory>

namespace alerts {

class PcapFile {
public:
    // Starts the file (its header) on a dup of `fd`; Error() says when it could not.
    explicit PcapFile(int fd);
    ~PcapFile();
    PcapFile(const PcapFile&) = delete;
    PcapFile& operator=(const PcapFile&) = delete;

    // Appends one packet; false once writing has failed (Error says why).
    bool Write(const AlertPacket& packet);
    // Flushes and closes the stream: 0, or the errno value of the first failure.
    int Finish();
    // The errno value of the first failure, 0 while there is none.
    int Error() const { return fError; }

private:
    struct Dump;
    std::unique_ptr<Dump> fDump;
    int fError = 0;
};

} // namespace alerts
