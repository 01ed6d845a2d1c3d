// A small SHA-256 (FIPS 180-4) for comparing decoded pixels with the corpus digests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void Update(const uint8_t* pb, size_t cb);
    std::string HexDigest();   // finishes the hash

private:
    void Block(const uint8_t* pb);
    uint32_t state_[8];
    uint8_t buffer_[64];
    size_t cbBuffered_ = 0;
    uint64_t cbTotal_ = 0;
};
