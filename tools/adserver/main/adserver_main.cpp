// adserver PRIVATEKEY ZONE ELEMENT=IMAGE.png... [--port N]
// Serves one ad zone on 127.0.0.1 (port 80 unless given, which is where the
// game looks) until interrupted: each ELEMENT (the ad name of a surface, as
// the game binds it) shows the PNG image given for it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "tools/adserver/adserver.h"

namespace {

volatile std::sig_atomic_t stop = 0;

bool ReadFile(const char* path, std::string* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    *out = text.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: adserver PRIVATEKEY ZONE ELEMENT=IMAGE.png... [--port N]\n");
        return 2;
    }
    std::string privateKey;
    if (!ReadFile(argv[1], &privateKey)) {
        std::fprintf(stderr, "adserver: cannot read %s\n", argv[1]);
        return 1;
    }
    AdServerZone zone;
    zone.name = argv[2];
    u16 port = 80;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = static_cast<u16>(std::atoi(argv[++i]));
            continue;
        }
        const char* equals = std::strchr(argv[i], '=');
        AdServerCrex crex;
        if (!equals || !ReadFile(equals + 1, &crex.media)) {
            std::fprintf(stderr, "adserver: cannot read the image of %s\n", argv[i]);
            return 1;
        }
        const u32 n = static_cast<u32>(zone.crexes.size()) + 1;
        crex.referenceId = 100 + n;
        crex.crexId = 500 + n;
        crex.path = "/media/ad" + std::to_string(n) + ".png";
        zone.crexes.push_back(crex);
        zone.elements.push_back({10 + n, std::string(argv[i], static_cast<size_t>(equals - argv[i])), {crex.referenceId}});
    }
    AdServer server(zone, privateKey, 0);
    if (!server.Start(port)) {
        std::fprintf(stderr, "adserver: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::printf("adserver: zone %s on 127.0.0.1:%u\n", zone.name.c_str(), server.Port());
    std::fflush(stdout);
    while (!stop) pause();
    server.Stop();
    return 0;
}
