/*
 * Writes packets to a capture stream through libpcap and keeps the errno value of the first
 * failure in fError, which ends all further writing. The constructor makes the handle, then the
 * stream, then the dumper, and stops at the first step that fails. Finish closes the dumper early
 * to learn of late errors; the handle stays until destruction.
 */
#include "PcapFile.h"

#include <pcap/pcap.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace alerts {

struct PcapFile::Dump {
    pcap_t* handle = nullptr;
    pcap_dumper_t* dumper = nullptr;
    ~Dump()
    {
        // The dumper goes before the handle it was opened on; either is null if the constructor
        // stopped early.
        if (dumper != nullptr)
            pcap_dump_close(dumper);
        if (handle != nullptr)
            pcap_close(handle);
    }
};

PcapFile::PcapFile(int fd) : fDump(std::make_unique<Dump>())
{
    // Raw IP: each packet begins with its IP header, as the database holds no link layer.
    fDump->handle = pcap_open_dead(DLT_RAW, 65535);
    if (fDump->handle == nullptr) {
        fError = ENOMEM;
        return;
    }
    const int own = dup(fd);
    FILE* stream = own >= 0 ? fdopen(own, "wb") : nullptr;
    if (stream == nullptr) {
        fError = errno != 0 ? errno : EBADF;
        // Without a stream nothing else owns the dup, so it is closed here.
        if (own >= 0)
            close(own);
        return;
    }
    fDump->dumper = pcap_dump_fopen(fDump->handle, stream);
    if (fDump->dumper == nullptr) {
        fError = errno != 0 ? errno : EIO;
        fclose(stream);
    }
}

PcapFile::~PcapFile() = default;

bool PcapFile::Write(const AlertPacket& packet)
{
    if (fError != 0 || fDump->dumper == nullptr)
        return false;
    pcap_pkthdr header{};
    header.ts.tv_sec = time_t(packet.seconds);
    header.ts.tv_usec = suseconds_t(packet.micros);
    // Equal lengths mark the packet as uncut.
    header.caplen = header.len = bpf_u_int32(packet.bytes.size());
    pcap_dump(reinterpret_cast<u_char*>(fDump->dumper), &header, reinterpret_cast<const u_char*>(packet.bytes.data()));
    // pcap_dump says nothing of a failed write; the stream keeps it.
    if (ferror(pcap_dump_file(fDump->dumper)) != 0) {
        fError = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

int PcapFile::Finish()
{
    if (fDump->dumper != nullptr) {
        // Buffered bytes may fail only now, and pcap_dump_close returns nothing, so errors are
        // read before it.
        if (pcap_dump_flush(fDump->dumper) != 0 && fError == 0)
            fError = errno != 0 ? errno : EIO;
        FILE* stream = pcap_dump_file(fDump->dumper);
        if (ferror(stream) != 0 && fError == 0)
            fError = errno != 0 ? errno : EIO;
        pcap_dump_close(fDump->dumper);
        // Null keeps the destructor from closing twice and lets a second Finish just return
        // fError.
        fDump->dumper = nullptr;
    }
    return fError;
}

} // namespace alerts
