#include "NameResolver.h"

#include <AddressLookup.h>
#include <Message.h>
#include <ShownText.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::mutex gLookupLock;
NameLookup gLookup;

NameLookup CurrentLookup()
{
    std::lock_guard<std::mutex> lock(gLookupLock);
    return gLookup ? gLookup : NameLookup(SystemNameLookup);
}

// One address's answer, shared by the thread that asks and the one that waits.
struct Answer {
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    std::optional<std::string> name;
};

} // namespace

std::optional<std::string> SystemNameLookup(uint32_t address)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(address);
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof in, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return std::nullopt;
    return std::string(host);
}

void SetNameLookup(NameLookup lookup)
{
    std::lock_guard<std::mutex> lock(gLookupLock);
    gLookup = std::move(lookup);
}

void ResolveNames(const BMessenger& window, std::vector<uint32_t> addresses, bigtime_t limit)
{
    NameLookup lookup = CurrentLookup();
    std::thread([window, addresses = std::move(addresses), limit, lookup = std::move(lookup)] {
        // Every public address is asked at once; a resolver that does not answer is left to itself.
        std::vector<std::shared_ptr<Answer>> answers;
        for (uint32_t address : addresses) {
            if (!alerts::isPublicAddress(address)) {
                answers.push_back(nullptr);
                continue;
            }
            auto answer = std::make_shared<Answer>();
            answers.push_back(answer);
            std::thread([answer, lookup, address] {
                std::optional<std::string> name = lookup(address);
                std::lock_guard<std::mutex> lock(answer->lock);
                answer->name = std::move(name);
                answer->answered = true;
                answer->done.notify_all();
            }).detach();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(limit);
        for (size_t i = 0; i < addresses.size(); ++i) {
            std::string text;
            if (answers[i] == nullptr) {
                text = "not looked up: a private or reserved address";
            } else {
                std::unique_lock<std::mutex> lock(answers[i]->lock);
                if (!answers[i]->done.wait_until(lock, deadline, [&] { return answers[i]->answered; }))
                    text = "no answer within " + std::to_string((limit + 999999) / 1000000) + " s";
                else if (!answers[i]->name || answers[i]->name->empty())
                    text = "no name";
                else
                    text = alerts::shownValue(*answers[i]->name, 255);
            }
            BMessage message(kNameResolved);
            message.AddInt64("address", int64(addresses[i]));
            message.AddString("text", text.c_str());
            window.SendMessage(&message);
        }
    }).detach();
}
