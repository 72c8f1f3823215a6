/*
 * Builds the fixed table of alert classes and signatures for the generator, once, on the first
 * call to TheCatalog, and hands out that same table afterwards. Build fills a Builder in two
 * stages: first the classes, then lists of names that become signatures through Rule or Event. A
 * signature refers to its class by position in the class list and carries a copy of that class's
 * priority, so classes must be registered before the rules that use them. Signature ids come from
 * running counters, so the order of the lists decides the numbers: adding, removing or moving a
 * name shifts the ids of the rules or events after it.
 */
#include "Catalog.h"

#include <map>

namespace snortgen {

namespace {

// Scratch state for one Build call. The catalog grows by appending only, so positions already
// handed out as class indexes stay valid while it fills.
struct Builder {
    Catalog catalog;
    // Maps a class name to its position in catalog.classes. It serves only the lookups during the
    // build and is dropped with the Builder; the finished catalog keeps just the positions.
    std::map<std::string, int> classIndex;
    // Id for the next entry made by Rule. It rises by one per rule across all lists, whatever
    // their protocol or class, so no two rules share an id.
    int nextSid = 1000;
    // Id for the next entry made by Event, counted apart from nextSid. It isn't restarted when the
    // generator id changes, so the events are numbered in one run through all their lists.
    int nextPreprocSid = 1;

    // Returns the position of a class in catalog.classes, or -1 for a name that AddClass has not
    // registered. The match is exact, including case and hyphens.
    int Class(const char* name)
    {
        // Uses find and not operator[], which would insert a missing name with the value 0 and so
        // file a misspelt class silently under the first one.
        auto it = classIndex.find(name);
        return it == classIndex.end() ? -1 : it->second;
    }

    // Registers a class so that later Rule calls can name it. A name should be added once: a
    // second call would append another entry and point the index at it, while rules already built
    // would keep the earlier position.
    void AddClass(const char* name, int priority)
    {
        // The size is read before the push_back below, so it is the position the new entry is
        // about to take: 0 for the first class, 1 for the second. Swapping the two lines would
        // make every index one too high.
        classIndex[name] = static_cast<int>(catalog.classes.size());
        catalog.classes.push_back({name, priority});
    }

    // Appends a signature that belongs to a class, with generator id 1 and the next rule id. An
    // unregistered class name is not reported: the signature is still added, with class -1 and
    // priority 3, so a typing error in cls shows only in the data.
    void Rule(const std::string& name, const char* cls, Proto proto, int port)
    {
        int c = Class(cls);
        // The test keeps -1 from being used as a vector index. The priority is copied at this
        // moment, so changing a class in the catalog afterwards would not reach signatures already
        // built.
        int priority = c >= 0 ? catalog.classes[c].priority : 3;
        // Values in a braced list are evaluated from left to right, so the last one sees nextSid
        // already raised. The first rule gets id 1000 and 1 + 1001 % 7 = 1, the next gets id 1001
        // and 1 + 1002 % 7 = 2; the last value thus runs from 1 to 7 and starts again. With
        // parentheses around constructor arguments that order would not be guaranteed.
        catalog.signatures.push_back({name, c, proto, port, priority, 1, nextSid++, 1 + (nextSid % 7)});
    }

    // A preprocessor or decoder event: no class, its own generator id.
    void Event(const std::string& name, Proto proto, int gid)
    {
        // The -1 is the same value Class returns for an unknown name, so code that reads the
        // catalog must test the class index before using it. Priority 3 equals the fallback in
        // Rule, the port is 0 and the last value is fixed at 1.
        catalog.signatures.push_back({name, -1, proto, 0, 3, gid, nextPreprocSid++, 1});
    }
};

// Takes no input and uses no random numbers, so each run of the program gets the same entries, ids
// and order.
Catalog Build()
{
    Builder b;
    // The order of this table fixes the class indexes: attempted-admin is 0, attempted-user is 1,
    // and policy-violation, though it has priority 1, is 31 because it stands last. A new class
    // put at the end leaves the existing indexes alone; one put in the middle moves those after
    // it.
    const struct {
        const char* name;
        int priority;
    } classes[] = {
        {"attempted-admin", 1},
        {"attempted-user", 1},
        {"shellcode-detect", 1},
        {"successful-admin", 1},
        {"successful-user", 1},
        {"trojan-activity", 1},
        {"web-application-attack", 1},
        {"unsuccessful-user", 1},
        {"attempted-dos", 2},
        {"attempted-recon", 2},
        {"bad-unknown", 2},
        {"default-login-attempt", 2},
        {"denial-of-service", 2},
        {"misc-attack", 2},
        {"non-standard-protocol", 2},
        {"rpc-portmap-decode", 2},
        {"successful-dos", 2},
        {"successful-recon-largescale", 2},
        {"successful-recon-limited", 2},
        {"suspicious-filename-detect", 2},
        {"suspicious-login", 2},
        {"system-call-detect", 2},
        {"unusual-client-port-connection", 2},
        {"web-application-activity", 2},
        {"icmp-event", 3},
        {"misc-activity", 3},
        {"network-scan", 3},
        {"not-suspicious", 3},
        {"protocol-command-decode", 3},
        {"string-detect", 3},
        {"unknown", 3},
        {"policy-violation", 1},
    };
    // Must run before the first Rule call. A rule built earlier would not find its class and would
    // get -1 and priority 3.
    for (const auto& c : classes)
        b.AddClass(c.name, c.priority);

    using P = Proto;
    // Web servers and applications.
    for (const char* cgi :
         {"formmail",    "phf",           "test-cgi",    "nph-test-cgi",   "handler",       "wwwboard.pl",
          "campas",      "php.cgi",       "finger",      "webdist.cgi",    "htmlscript",    "info2www",
          "count.cgi",   "guestbook.cgi", "perl.exe",    "bash",           "websendmail",   "AnyForm2",
          "glimpse",     "wrap",          "cart.pl",     "dcforum.cgi",    "search.cgi",    "awstats.pl",
          "calendar.pl", "mailman",       "viewcvs.cgi", "textcounter.pl", "ikonboard.cgi", "htsearch"})
        b.Rule(std::string("WEB-CGI ") + cgi + " access", "web-application-activity", P::TCP, 80);
    // The 30 CGI names above took ids 1000 to 1029, so this list starts at 1030. One more CGI name
    // would move it, and all the rules below, up by one.
    for (const char* php : {"phpBB viewtopic.php access",
                            "remote include path",
                            "admin.php access",
                            "calendar.php access",
                            "content-disposition",
                            "phpinfo access",
                            "wp-login.php access",
                            "xmlrpc.php post attempt",
                            "modules.php access",
                            "setup.php access",
                            "phpMyAdmin db_details_importdocsql.php access",
                            "Mambo upload.php access",
                            "index.php base64_encode attempt",
                            "PHP-Nuke remote file include attempt",
                            "squirrelmail spell_checker access",
                            "bbcode_ref.php access",
                            "forum_details.php access",
                            "pmachine remote file include",
                            "IGeneric Free Shopping Cart page.php access",
                            "Advanced Poll booth.php access"})
        b.Rule(std::string("WEB-PHP ") + php, "web-application-attack", P::TCP, 80);
    // Same class and port as the PHP list; only the prefix differs. The prefix becomes part of the
    // stored name, so a search for "WEB-IIS" finds this group by its text alone.
    for (const char* iis : {"cmd.exe access",
                            "unicode directory traversal attempt",
                            ".printer access",
                            "ISAPI .ida attempt",
                            "ISAPI .idq attempt",
                            "nsiislog.dll access",
                            "WebDAV file lock attempt",
                            "_vti_bin access",
                            "showcode.asp access",
                            "iisadmin access",
                            "msadcs.dll access",
                            "fpcount access",
                            "codebrws.asp access",
                            "htr chunked encoding",
                            ".asp chunked Transfer-Encoding",
                            "site/iisamples access",
                            "scripts/samples access",
                            "root.exe access",
                            "viewcode.asp access",
                            "encoding access"})
        b.Rule(std::string("WEB-IIS ") + iis, "web-application-attack", P::TCP, 80);
    // These are filed as attempted-recon and so get priority 2, while the PHP and IIS lists get 1
    // from web-application-attack. To change the priority of one name, move it to a loop with
    // another class, as the loops pass no priority of their own.
    for (const char* misc : {"/etc/passwd",
                             "cross site scripting attempt",
                             "robots.txt access",
                             "http directory traversal",
                             ".htaccess access",
                             "backup access",
                             "Apache Chunked-Encoding worm attempt",
                             "weblogic/tomcat .jsp view source attempt",
                             "long basic authorization string",
                             "WebDAV search access",
                             "TRACE attempt",
                             "order.log access",
                             "cat%20 access",
                             "/~root access",
                             "apache ?M=D directory list attempt",
                             "intranet access",
                             "sqlmap scanner user-agent",
                             "Nikto web scan",
                             "whisker HEAD/./",
                             "ftp.pl attempt"})
        b.Rule(std::string("WEB-MISC ") + misc, "attempted-recon", P::TCP, 80);
    // The class sets these apart from the server-side web lists, not the port: they share port 80
    // but count as attempts on a user, with priority 1.
    for (const char* client : {"Javascript document.write long argument", "Microsoft emf metafile access",
                               "PNG large image width download attempt", "Adobe PDF JavaScript attempt",
                               "Internet Explorer createTextRange attempt", "WMF file access",
                               "VML source code overflow attempt", "Quicktime udta atom overflow attempt"})
        b.Rule(std::string("WEB-CLIENT ") + client, "attempted-user", P::TCP, 80);
    // A loop hands one class, protocol and port to all its names. A name that needs another port
    // has to go into a loop of its own, as the three database lists here do with 1433, 3306 and
    // 1521.
    for (const char* sql :
         {"union select attempt", "xp_cmdshell attempt", "sa login failed", "ping attempt", "Worm propagation attempt",
          "shellcode attempt", "1=1 injection attempt", "probe response overflow attempt"})
        b.Rule(std::string("SQL ") + sql, "attempted-admin", P::TCP, 1433);
    for (const char* my : {"root login attempt", "show databases attempt", "4.0 root login attempt",
                           "COM_TABLE_DUMP overflow attempt", "create function access attempt"})
        b.Rule(std::string("MYSQL ") + my, "attempted-admin", P::TCP, 3306);
    // Unlike the two database lists before it, this one uses attempted-user. Both classes have
    // priority 1, so the difference shows in the class index (1 instead of 0) and not in the
    // priority.
    for (const char* ora : {"TNS listener overflow", "select union attempt", "sys.dbms_repcat_fla access",
                            "dba_users access", "EXECUTE_SYSTEM attempt"})
        b.Rule(std::string("ORACLE ") + ora, "attempted-user", P::TCP, 1521);
    // Windows networking.
    for (const char* nb :
         {"SMB IPC$ unicode share access", "SMB C$ share access", "SMB ADMIN$ share access",
          "DCERPC NCACN-IP-TCP ISystemActivator RemoteCreateInstance attempt", "SMB-DS IPC$ share access",
          "SMB NT Trans NT CREATE oversized Security Descriptor attempt",
          "SMB-DS srvsvc NetrPathCanonicalize overflow attempt", "DCERPC Messenger Service buffer overflow attempt",
          "SMB-DS DCERPC LSASS DsRolerUpgradeDownlevelServer exploit attempt",
          "SMB Session Setup NTMLSSP unicode asn1 overflow attempt", "NT NULL session",
          "SMB-DS Trans2 FIND_FIRST2 attempt", "DCERPC NCACN-IP-TCP srvsvc NetrShareEnum attempt",
          "SMB-DS winreg create tree attempt", "SMB-DS Session Setup AndX request username overflow attempt"})
        b.Rule(std::string("NETBIOS ") + nb, "protocol-command-decode", P::TCP, 445);
    // A second NETBIOS list, because protocol, port and class all differ from the TCP one above:
    // UDP 137 and priority 1, against TCP 445 and priority 3. Both share the prefix, so the prefix
    // alone does not tell the protocol.
    for (const char* nb :
         {"name query overflow attempt UDP", "NS lookup attempt", "DCERPC Remote Activation bind attempt"})
        b.Rule(std::string("NETBIOS ") + nb, "attempted-admin", P::UDP, 137);
    // Remote logins and mail.
    for (const char* ftp :
         {"anonymous login attempt", "SITE EXEC attempt", "CWD ~root attempt", "PASS overflow attempt",
          "USER overflow attempt", "RETR passwd attempt", "MKD overflow attempt", ".rhosts", "format string attempt",
          "bad login", "STOR 1MB attempt", "LIST directory traversal attempt"})
        b.Rule(std::string("FTP ") + ftp, "suspicious-login", P::TCP, 21);
    // Shares suspicious-login, and so priority 2, with the FTP list; only the port and the prefix
    // tell the two groups apart.
    for (const char* tel : {"root login", "login incorrect", "Bad Login", "SGI telnetd format bug",
                            "login buffer overflow attempt", "solaris memory mismanagement exploit attempt"})
        b.Rule(std::string("TELNET ") + tel, "suspicious-login", P::TCP, 23);
    for (const char* smtp : {"EXPN root", "VRFY overflow attempt", "sendmail 8.6.9 exploit", "HELO overflow attempt",
                             "RCPT TO overflow", "AUTH LOGON brute force attempt", "MAIL FROM overflow attempt",
                             "chunked transfer", "content-type overflow attempt", "exchange mime DOS"})
        b.Rule(std::string("SMTP ") + smtp, "attempted-admin", P::TCP, 25);
    // The names are passed whole, without a common prefix, because the list mixes POP3 and IMAP.
    // Port 110 goes to both kinds.
    for (const char* pop :
         {"POP3 USER overflow attempt", "POP3 PASS format string attempt", "IMAP login buffer overflow attempt",
          "IMAP authenticate overflow attempt", "IMAP LIST overflow attempt"})
        b.Rule(pop, "attempted-admin", P::TCP, 110);
    // The SSH names stand apart from the other EXPLOIT entries below because they have a port of
    // their own, 22, and a milder class: misc-attack has priority 2, attempted-admin has 1.
    for (const char* ssh :
         {"SSH Version map attempt", "SSH brute force login attempt", "SSH CRC32 overflow", "SSH Protocol mismatch"})
        b.Rule(std::string("EXPLOIT ") + ssh, "misc-attack", P::TCP, 22);
    // These names cover unrelated services, so no single port fits and the catalog holds 0. Code
    // that reads the port must be ready for that value in TCP rules too, not only in ICMP ones.
    for (const char* exploit :
         {"ntalkd x86 Linux overflow", "gobbles SSH exploit attempt", "Oracle Web Cache GET overflow attempt",
          "CHAT IRC Ettercap exploit attempt", "MS-SQL DOS attempt",
          "ISAKMP first payload certificate request length overflow attempt", "kerberos principal name overflow UDP",
          "LPD dvips remote command execution attempt", "x86 Linux samba overflow",
          "WINS name query overflow attempt TCP"})
        b.Rule(std::string("EXPLOIT ") + exploit, "attempted-admin", P::TCP, 0);
    // One of two POLICY lists. These names have a known port and the class misc-activity with
    // priority 3; those in the next list have port 0 and policy-violation with priority 1.
    for (const char* rdp :
         {"Terminal Services rdp connection request", "RDP attempted administrator connection request",
          "Remote Desktop Protocol brute force attempt"})
        b.Rule(std::string("POLICY ") + rdp, "misc-activity", P::TCP, 3389);
    for (const char* policy :
         {"FTP anonymous login attempt", "Google Desktop activity", "VNC server response", "TFTP file transfer",
          "Outbound Teredo traffic detected", "PE EXE or DLL Windows file download", "Dropbox client traffic",
          "Suspicious .cn dns query", "TOR 1.0 Inbound Circuit Traffic", "Cleartext password in HTTP request"})
        b.Rule(std::string("POLICY ") + policy, "policy-violation", P::TCP, 0);
    // This list and the chat one below take their class from the last entry of the class table,
    // index 31, so both get priority 1 although that entry stands after the priority 3 classes.
    for (const char* p2p : {"BitTorrent announce request", "Gnutella client request", "eDonkey server status request",
                            "Kazaa GET request", "Napster Client Data", "BitTorrent transfer", "Skype client login"})
        b.Rule(std::string("P2P ") + p2p, "policy-violation", P::TCP, 6881);
    for (const char* chat :
         {"IRC nick change", "IRC channel join", "AIM login", "MSN login attempt", "Jabber/Google Talk Logon Success",
          "Yahoo IM successful logon", "IRC DCC file transfer request"})
        b.Rule(std::string("CHAT ") + chat, "policy-violation", P::TCP, 6667);
    // Port 0 because shellcode can turn up in traffic to any service; the class alone gives these
    // entries their priority of 1.
    for (const char* sc :
         {"x86 NOOP", "x86 setuid 0", "x86 inc ebx NOOP", "Linux shellcode", "x86 win2k-2k3 decoder base shellcode",
          "sparc NOOP", "x86 0x90 unicode NOOP", "x86 OS agnostic fnstenv geteip dword xor decoder"})
        b.Rule(std::string("SHELLCODE ") + sc, "shellcode-detect", P::TCP, 0);
    // Here the text is what a server sends back, so the entries are tied to no service port and
    // get 0.
    for (const char* ar : {"id check returned root", "directory listing", "Invalid URL", "command completed",
                           "file copied ok", "403 Forbidden", "successful cmd.exe shell", "oracle one hour install"})
        b.Rule(std::string("ATTACK-RESPONSES ") + ar, "bad-unknown", P::TCP, 0);
    // The only list that uses trojan-activity. Removing it would leave the class in the table with
    // no signature pointing to it, which does no harm: a class needs no signatures.
    for (const char* tr : {"BackOrifice access", "NetBus Pro 2.0 connection established", "SubSeven 22 server response",
                           "Zeus Bot Request to CnC", "Win32/Agent backdoor checkin", "DeepThroat 3.1 Server Response",
                           "Poison Ivy keepalive", "Mirai botnet scanner"})
        b.Rule(std::string("BACKDOOR ") + tr, "trojan-activity", P::TCP, 0);
    for (const char* v : {"Klez Incoming", "OUTBOUND .exe file attachment", "Nimda worm propagation",
                          "Conficker worm shellcode", "Code Red II root.exe access"})
        b.Rule(std::string("VIRUS ") + v, "misc-activity", P::TCP, 25);
    // Probes of many different ports, hence 0. The class is attempted-recon, not the network-scan
    // entry of the class table, so these get priority 2 and not 3.
    for (const char* scan : {"nmap XMAS", "nmap FIN", "nmap TCP", "SYN FIN", "NULL", "FIN", "Proxy Port 8080 attempt",
                             "Squid Proxy attempt", "SOCKS Proxy attempt", "cybercop os probe", "ipEye SYN scan",
                             "Amanda client-version request", "myscan", "Potential SSH Scan", "Sipvicious Scan",
                             "Nessus User Agent", "OpenVAS User-Agent Inbound", "Behavioral Unusual Port 445 traffic"})
        b.Rule(std::string("SCAN ") + scan, "attempted-recon", P::TCP, 0);
    // All of these are TCP. BAD-TRAFFIC names also occur in the UDP and raw IP lists further down,
    // so the prefix does not settle the protocol.
    for (const char* bad : {"tcp port 0 traffic", "syn to multicast address", "data in TCP SYN packet", "ack scan",
                            "same SRC/DST", "loopback traffic", "TCP Flags All Set"})
        b.Rule(std::string("BAD-TRAFFIC ") + bad, "misc-activity", P::TCP, 0);
    for (const char* dos :
         {"Jolt attack", "Teardrop attack", "Land attack", "SYN flood", "BGP spoofed connection reset attempt",
          "ISAKMP invalid identification payload attempt", "Cisco attempt"})
        b.Rule(std::string("DOS ") + dos, "attempted-dos", P::TCP, 0);
    // The RPC names are split by transport, since a loop passes one protocol: TCP here, UDP in the
    // next loop, both with port 111 and the same class. A new name belongs in the list of its
    // transport.
    for (const char* rpc : {"portmap listing TCP 111", "portmap mountd request", "portmap status request TCP",
                            "sadmind query with root credentials attempt TCP", "yppasswd username overflow attempt TCP",
                            "rstatd query", "ttdbserv solaris overflow"})
        b.Rule(std::string("RPC ") + rpc, "rpc-portmap-decode", P::TCP, 111);
    for (const char* rpc : {"portmap listing UDP 111", "portmap request mountd", "portmap rusers request UDP",
                            "rpc.statd UDP STAT mon_name format string attempt"})
        b.Rule(std::string("RPC ") + rpc, "rpc-portmap-decode", P::UDP, 111);
    // Complete names again, as they carry their own X11 prefix. The class "unknown" is a real,
    // registered entry with priority 3 and index 30; it is not the -1 that marks a missing class.
    for (const char* x : {"X11 outbound client connection detected", "X11 xopen", "X11 MIT Magic Cookie detected"})
        b.Rule(x, "unknown", P::TCP, 6000);

    // UDP services.
    for (const char* dns :
         {"named version attempt", "zone transfer UDP", "SPOOF query response with TTL of 1 min. and no authority",
          "SPOOF query response PTR with TTL of 1 min. and no authority", "Standard query response Name Error",
          "query for .onion proxy domain", "Excessive DNS responses with 1 or more RR's", "named iquery attempt",
          "EXPLOIT named tsig overflow attempt", "Query for a Suspicious *.cz.cc domain",
          "DNS Query to a *.top domain - Likely Hostile", "Reply Sinkhole - Microsoft - 199.2.137.0/24"})
        b.Rule(std::string("DNS ") + dns, "attempted-recon", P::UDP, 53);
    // From the DNS list on, the rules are UDP and then ICMP and raw IP, but the id counter runs on
    // from the TCP lists without a gap.
    for (const char* snmp : {"request udp", "public access udp", "private access udp", "AgentX/tcp request", "trap udp",
                             "community string buffer overflow attempt", "missing community string attempt",
                             "null community string attempt"})
        b.Rule(std::string("SNMP ") + snmp, "attempted-recon", P::UDP, 161);
    for (const char* tftp : {"TFTP Get", "TFTP Put", "TFTP GET passwd", "TFTP GET shadow", "TFTP parent directory",
                             "TFTP GET nc.exe", "TFTP GET Admin.dll"})
        b.Rule(std::string("TFTP ") + tftp, "bad-unknown", P::UDP, 69);
    // Whole names on UDP 1434, kept apart from the SQL list on TCP 1433 because both the protocol
    // and the port differ.
    for (const char* u : {"MS-SQL Worm propagation attempt", "MS-SQL version overflow attempt", "MS-SQL ping attempt"})
        b.Rule(u, "misc-attack", P::UDP, 1434);
    // A mixed list with full names and port 0. Two entries differ only in the case of "udp" and
    // "UDP"; nothing here compares names, so each becomes a signature with its own id.
    for (const char* u : {"SIP INVITE message flooding",
                          "SIP REGISTER message flooding",
                          "VOIP-SIP Method Unknown",
                          "NTP monlist request",
                          "NTP large response packet",
                          "SSDP M-SEARCH Discover",
                          "Memcached stats request UDP",
                          "CHARGEN amplification attempt",
                          "OpenVPN handshake",
                          "IKE aggressive mode",
                          "Backdoor Q access",
                          "DOS UDP echo+chargen bomb",
                          "BAD-TRAFFIC udp port 0 traffic",
                          "BAD-TRAFFIC UDP port 0 traffic",
                          "SCAN UPnP service discover attempt",
                          "SCAN Webtrends Scanner UDP Probe",
                          "ATTACK-RESPONSES successful gobbles ssh exploit",
                          "POLICY Outbound Multiple Non-SMTP Server Emails",
                          "MISC xdmcp query",
                          "MISC Source Port 20 to <1024"})
        b.Rule(u, "misc-activity", P::UDP, 0);
    // Kept apart from the list above only for the class: attempted-dos gives priority 2, where
    // misc-activity gives 3.
    for (const char* u :
         {"NETBIOS NS lookup response name overflow attempt", "DOS Trin00 Daemon to Master PONG message detected",
          "BACKDOOR DeepThroat 3.1 System Info Client Request", "DDOS Trin00 Master to Daemon default password attempt",
          "DDOS Stacheldraht client check gag", "BAD-TRAFFIC UDP DoS"})
        b.Rule(u, "attempted-dos", P::UDP, 0);

    // ICMP.
    for (const char* icmp : {"PING",
                             "PING NMAP",
                             "PING Windows",
                             "PING *NIX",
                             "PING BSDtype",
                             "PING Cisco Type.x",
                             "PING Sun Solaris",
                             "PING speedera",
                             "PING CyberKit 2.2 Windows",
                             "Echo Reply",
                             "Destination Unreachable Port Unreachable",
                             "Destination Unreachable Host Unreachable",
                             "Destination Unreachable Network Unreachable",
                             "Destination Unreachable Protocol Unreachable",
                             "Destination Unreachable Communication Administratively Prohibited",
                             "Destination Unreachable Fragmentation Needed and DF bit was set",
                             "Time-To-Live Exceeded in Transit",
                             "Redirect host",
                             "Redirect net",
                             "Source Quench",
                             "Timestamp Request",
                             "Timestamp Reply",
                             "Address Mask Request",
                             "Information Request",
                             "Parameter Problem Bad Length",
                             "Router Selection",
                             "traceroute",
                             "Large ICMP Packet",
                             "Echo Request with unusual payload",
                             "L3retriever Ping"})
        b.Rule(std::string("ICMP ") + icmp, "icmp-event", P::ICMP, 0);
    // ICMP names with other prefixes, passed whole. The class lifts them to priority 2, above the
    // 3 that icmp-event gives the plain ICMP messages. Port 0 is natural for both lists, as ICMP
    // has no ports.
    for (const char* icmp :
         {"DDOS Stacheldraht server spoof", "DDOS TFN client command LE", "DDOS Tribe Flood Network daemon response",
          "DOS ath ICMP flood", "DOS Smurf amplification", "SCAN ICMP address mask sweep",
          "POLICY ICMP tunnel suspected", "ICMP Mobile Registration Request"})
        b.Rule(icmp, "attempted-dos", P::ICMP, 0);

    // Raw IP: other protocols and odd packets.
    for (const char* raw :
         {"BAD-TRAFFIC IP Proto 53 SWIPE", "BAD-TRAFFIC IP Proto 55 IP Mobility", "BAD-TRAFFIC IP Proto 77 Sun ND",
          "BAD-TRAFFIC IP Proto 103 PIM", "BAD-TRAFFIC Unassigned/Reserved IP protocol",
          "BAD-TRAFFIC IP reserved bit set", "MISC IP Proto 0 traffic", "BAD-TRAFFIC GRE encapsulated tunnel",
          "POLICY IPv6 in IPv4 tunnel (proto 41)", "BAD-TRAFFIC Non-Standard IP protocol"})
        b.Rule(raw, "non-standard-protocol", P::Raw, 0);

    // Preprocessor and decoder events: no class.
    for (const char* pp : {"(http_inspect) DOUBLE DECODING ATTACK",
                           "(http_inspect) OVERSIZE REQUEST-URI DIRECTORY",
                           "(http_inspect) BARE BYTE UNICODE ENCODING",
                           "(http_inspect) IIS UNICODE CODEPOINT ENCODING",
                           "(http_inspect) WEBROOT DIRECTORY TRAVERSAL",
                           "(http_inspect) NO CONTENT-LENGTH OR TRANSFER-ENCODING IN HTTP RESPONSE",
                           "(http_inspect) UNKNOWN METHOD",
                           "(http_inspect) LONG HEADER",
                           "(ftp_telnet) FTP command parameters were too long",
                           "(ftp_telnet) TELNET CMD on FTP Command Channel",
                           "(spp_ssh) Protocol mismatch",
                           "(spp_ssh) Challenge-Response Overflow exploit",
                           "(spp_stream5) Reset outside window",
                           "(spp_stream5) TCP Small Segment Threshold Exceeded",
                           "(spp_stream5) Data on SYN packet",
                           "(spp_stream5) Bad segment, overlap adjusted size less than/equal 0",
                           "(spp_stream5) TCP window closed before receiving data",
                           "(spp_sdf) SDF Combination Alert",
                           "(smtp) Attempted command buffer overflow",
                           "(spp_dcerpc2) SMB - Excessive command chaining",
                           "(snort_decoder) WARNING: TCP Data Offset is less than 5!",
                           "(snort_decoder) WARNING: TCP Header length exceeds packet length!",
                           "(spp_ssl) Invalid Client HELLO after Server HELLO Detected"})
        b.Event(pp, P::TCP, 119);
    // The event ids carry on here although the generator id changes: the 23 TCP events took 1 to
    // 23, so this list begins at 24. The pair of generator id and event id is therefore unique,
    // and so is the event id alone.
    for (const char* pp :
         {"(spp_frag3) Fragmentation overlap", "(spp_frag3) Teardrop attack",
          "(spp_frag3) Short fragment, possible DoS attempt", "(snort_decoder) WARNING: UDP length field is bad",
          "(spp_dns) DNS Client rdata txt Overflow", "(spp_sip) Maximum sessions reached",
          "(spp_sip) Request name is invalid", "(snort_decoder) WARNING: Bad UDP Checksum",
          "(spp_gtp) Message length is invalid"})
        b.Event(pp, P::UDP, 116);
    // Same generator id as the UDP events, as that id does not depend on the protocol. The
    // protocol must be passed separately, which is why these five need their own loop.
    for (const char* pp : {"(snort_decoder) WARNING: ICMP Original IP Header Truncated",
                           "(snort_decoder) WARNING: ICMP4 packet to broadcast dest address",
                           "(snort_decoder) WARNING: ICMP4 packet to multicast dest address",
                           "(snort_decoder) WARNING: ICMP Original Datagram Length < Original IP Header Length",
                           "(snort_decoder) WARNING: ICMP4 type other"})
        b.Event(pp, P::ICMP, 116);
    // All of these are filed as raw IP, including those whose names speak of TCP, UDP or ICMP.
    // Code that picks signatures by protocol will therefore find the portscan events under Raw,
    // and must use the generator id, 122, to tell them from the raw IP rules above.
    for (const char* scan : {"(portscan) TCP Portscan", "(portscan) TCP Decoy Portscan", "(portscan) TCP Portsweep",
                             "(portscan) TCP Distributed Portscan", "(portscan) TCP Filtered Portscan",
                             "(portscan) TCP Filtered Portsweep", "(portscan) UDP Portscan", "(portscan) UDP Portsweep",
                             "(portscan) UDP Filtered Portscan", "(portscan) UDP Decoy Portscan",
                             "(portscan) IP Protocol Scan", "(portscan) IP Filtered Protocol Scan",
                             "(portscan) ICMP Sweep", "(portscan) ICMP Filtered Sweep", "(portscan) Open Port"})
        b.Event(scan, P::Raw, 122);
    // Returning a member of a local object copies it, as only a whole local variable is moved or
    // elided. Build runs once, so this costs one copy of the table.
    return b.catalog;
}

} // namespace

// The only way to reach the table from outside, as Build and Builder are local to this source
// file. The reference is to a const object that lives until the program ends, so callers may keep
// it and must not free it.
const Catalog& TheCatalog()
{
    // A static local is built on the first call, and the language makes other threads wait until
    // that is done. If Build threw, for example for lack of memory, the next call would try again.
    static const Catalog catalog = Build();
    return catalog;
}

} // namespace snortgen
