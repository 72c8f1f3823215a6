// The alert details of a hostile alert, formatted once: a 10 MB hex payload (5 MB of bytes) and
// names of 1 MB. Reports the process's resident memory before and after formatting and while the
// formatted text is held, and the text's size, so that the cost per shown byte can be read off.
// Prints one line per figure; never a test.
#include <AlertDetails.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Resident memory in MB, from /proc/self/statm.
double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main()
{
    using namespace alerts;
    FieldRow row(kAlertColumns);
    const std::string name(1 << 20, 'N');
    row[kAlertSid] = "1";
    row[kAlertCid] = "1";
    row[kSigName] = name;
    row[kSigClass] = name;
    row[kSensorHost] = name;
    row[kSensorInterface] = name;
    row[kSensorEncoding] = "0";
    row[kIpPresent] = "f";
    row[kPayload] = std::string(10u << 20, 'A');
    AlertRecord record{row, {}, {{"url", name, std::nullopt}}};
    const double before = ResidentMb();
    const auto start = std::chrono::steady_clock::now();
    AlertDetails d = formatAlertDetails("1", "1", record);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double held = ResidentMb();
    std::printf("rows as the server gives them  %8.1f MB resident\n", before);
    std::printf("details formatted and held      %8.1f MB resident (+%.1f MB)\n", held, held - before);
    std::printf("details text                    %8.1f KB in %.1f ms\n", double(d.text.size()) / 1024.0, ms);
    d = AlertDetails();
    std::printf("details released                %8.1f MB resident\n", ResidentMb());
    return 0;
}
