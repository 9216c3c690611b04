// adkeytool KEYFILE PRIVATEKEY: makes a new RSA-1024 key pair and writes the
// 144-byte key packet the game reads ([DynamicAds] KeyFile) and the private
// key the ad server needs.
#include <cstdio>
#include <fstream>

#include "tools/adserver/adkey.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: adkeytool KEYFILE PRIVATEKEY\n");
        return 2;
    }
    AdKeyPair pair;
    if (!AdKey_Generate(&pair)) {
        std::fprintf(stderr, "adkeytool: the key pair could not be made\n");
        return 1;
    }
    std::ofstream packet(argv[1], std::ios::binary);
    packet.write(reinterpret_cast<const char*>(pair.packet), sizeof pair.packet);
    std::ofstream secret(argv[2], std::ios::binary);
    secret.write(pair.privateKey.data(), static_cast<std::streamsize>(pair.privateKey.size()));
    if (!packet || !secret) {
        std::fprintf(stderr, "adkeytool: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
