// Derives one vault key with the parameters given and exits: the floor of a fresh-process unlock.
// derive_key <memoryKiB> <iterations> <parallelism> <salt as Base64>
#include "realistic_vault.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fputs("usage: derive_key <memoryKiB> <iterations> <parallelism> <salt>\n", stderr);
        return 2;
    }
    const sepal::KdfParams params{.memoryKiB = std::atoi(argv[1]),
                                  .iterations = std::atoi(argv[2]),
                                  .parallelism = std::atoi(argv[3]),
                                  .salt = QByteArray::fromBase64(argv[4])};
    const sepal::SecretKey key =
        sepal::VaultCrypto::deriveKeySync(sepal::bench::realisticPassword().toUtf8(), params);
    return key.size() == 32 ? 0 : 1;
}
