// A stand-in for the program that opens links (BRISVANE_OPENER, which the roster runs): a script
// that writes each address it is given as one line of a log. Its folder is made under /tmp and
// removed, and the variable unset, when the object goes.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class OpenerLog {
public:
    OpenerLog()
    {
        char dir[] = "/tmp/brisvane-opener-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return;
        fDir = dir;
        {
            std::ofstream script(Script());
            script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << Log() << "'\n";
        }
        if (chmod(Script().c_str(), 0755) == 0)
            setenv("BRISVANE_OPENER", Script().c_str(), 1);
    }
    ~OpenerLog()
    {
        unsetenv("BRISVANE_OPENER");
        if (fDir.empty())
            return;
        std::remove(Log().c_str());
        std::remove(Script().c_str());
        rmdir(fDir.c_str());
    }
    OpenerLog(const OpenerLog&) = delete;
    OpenerLog& operator=(const OpenerLog&) = delete;

    bool Ok() const { return !fDir.empty() && std::getenv("BRISVANE_OPENER") != nullptr; }
    // The log once it holds `lines` lines, or what it holds after five seconds.
    std::string Opened(size_t lines) const
    {
        std::string text;
        for (int i = 0; i < 500; i++) {
            std::ifstream in(Log());
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
            if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

private:
    std::string Log() const { return fDir + "/opened"; }
    std::string Script() const { return fDir + "/opener"; }

    std::string fDir;
};
