// The Vorbis setup header check: codebooks, floors and residues read in the
// decoder's order with libogg's bit reader, and every Vorbis stream of an Ogg
// file found by its beginning-of-stream page.
#include "audio/file_checks.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Bits needed to hold v (0 for 0).
int ILog(uint32_t v) {
    int bits = 0;
    for (; v != 0; v >>= 1) ++bits;
    return bits;
}

// Reads a packet's fields in order; any read past its end fails the reader,
// after which every read gives -1.
class BitReader {
public:
    BitReader(const unsigned char* bytes, size_t size) {
        // libogg reads but never writes through the pointer.
        oggpack_readinit(&buffer_, const_cast<unsigned char*>(bytes), int(std::min<size_t>(size, 0x7fffffff)));
    }
    long Read(int bits) {
        if (failed_) return -1;
        const long v = oggpack_read(&buffer_, bits);
        if (v < 0) failed_ = true;
        return v;
    }
    bool Failed() const { return failed_; }
    // Whole bytes not yet read.
    long BytesLeft() { return buffer_.storage - oggpack_bytes(&buffer_); }

private:
    oggpack_buffer buffer_{};
    bool failed_ = false;
};

struct Book {
    long dimension = 0;
    long entries = 0;
    long used = 0;             // entries with a codeword
    long lookup = 0;           // value lookup type: 0 none, 1 a lattice, 2 a value per entry and dimension
    bool completeCode = true;  // the codeword lengths fill the code tree exactly (one used entry: length 1)
};

// One codebook, as the decoder reads it; false when it is not one.
bool ReadBook(BitReader& in, Book* book) {
    if (in.Read(24) != 0x564342) return false;
    book->dimension = in.Read(16);
    book->entries = in.Read(24);
    if (in.Failed() || ILog(uint32_t(book->dimension)) + ILog(uint32_t(book->entries)) > 24) return false;
    const long entries = book->entries;
    // The code tree's share taken by the used entries, in units of 2^-32: a
    // codeword of length n takes 2^(32 - n).
    uint64_t share = 0;
    long used = 0;
    const long ordered = in.Read(1);
    if (ordered == 0) {
        const long sparse = in.Read(1);
        if (sparse < 0 || (entries * (sparse ? 1 : 5) + 7) / 8 > in.BytesLeft()) return false;
        for (long i = 0; i < entries && !in.Failed(); ++i) {
            if (sparse && in.Read(1) != 1) continue;
            const long length = in.Read(5) + 1;
            share += uint64_t(1) << (32 - length);
            ++used;
        }
    } else if (ordered == 1) {
        long length = in.Read(5) + 1;
        for (long i = 0; i < entries && !in.Failed();) {
            const long count = in.Read(ILog(uint32_t(entries - i)));
            if (count < 0 || length > 32 || count > entries - i) return false;
            share += uint64_t(count) << (32 - length);
            used += count;
            i += count;
            ++length;
        }
    } else {
        return false;
    }
    // One used entry is the one-bit code; more must fill the tree exactly.
    book->completeCode = used == 0 || (used == 1 ? share == uint64_t(1) << 31 : share == uint64_t(1) << 32);
    book->used = used;
    const long lookup = in.Read(4);
    book->lookup = lookup;
    if (lookup == 1 || lookup == 2) {
        in.Read(32);  // minimum
        in.Read(32);  // delta
        const long valueBits = in.Read(4) + 1;
        in.Read(1);  // sequence flag
        if (in.Failed()) return false;
        long values = 0;
        if (lookup == 2) {
            values = entries * book->dimension;
        } else if (book->dimension > 0 && entries > 0) {
            // The greatest v whose power of the dimension is at most entries.
            const auto fits = [&](long v) {
                long power = 1;
                for (long k = 0; k < book->dimension; ++k) {
                    if (power > entries / v) return false;
                    power *= v;
                }
                return true;
            };
            values = std::max(1L, long(std::pow(double(entries), 1.0 / double(book->dimension))));
            while (values > 1 && !fits(values)) --values;
            while (fits(values + 1)) ++values;
        }
        if ((values * valueBits + 7) / 8 > in.BytesLeft()) return false;
        for (long i = 0; i < values && !in.Failed(); ++i) in.Read(int(valueBits));
    } else if (lookup != 0) {
        return false;
    }
    return !in.Failed();
}

bool ReadFloor(BitReader& in) {
    const long type = in.Read(16);
    if (type == 0) {
        in.Read(8);   // order
        in.Read(16);  // rate
        in.Read(16);  // bark map size
        in.Read(6);   // amplitude bits
        in.Read(8);   // amplitude offset
        const long books = in.Read(4) + 1;
        for (long i = 0; i < books && !in.Failed(); ++i) in.Read(8);
        return !in.Failed();
    }
    if (type != 1) return false;
    const long partitions = in.Read(5);
    long partitionClass[32] = {};
    long maxClass = -1;
    for (long i = 0; i < partitions && !in.Failed(); ++i) {
        partitionClass[i] = in.Read(4);
        maxClass = std::max(maxClass, partitionClass[i]);
    }
    long classDimension[16] = {};
    for (long c = 0; c <= maxClass && !in.Failed(); ++c) {
        classDimension[c] = in.Read(3) + 1;
        const long subclasses = in.Read(2);
        if (subclasses > 0) in.Read(8);  // master book
        for (long k = 0; subclasses >= 0 && k < (1L << subclasses) && !in.Failed(); ++k) in.Read(8);
    }
    in.Read(2);  // multiplier
    const long rangeBits = in.Read(4);
    long posts = 0;
    for (long i = 0; i < partitions && rangeBits >= 0 && !in.Failed(); ++i) {
        posts += classDimension[partitionClass[i]];
        if (posts > 63) return false;
        for (long k = 0; k < classDimension[partitionClass[i]]; ++k) in.Read(int(rangeBits));
    }
    return !in.Failed();
}

// One residue; false when it cannot be read. Sets *why when it uses a book of
// dimension 0.
bool ReadResidue(BitReader& in, const std::vector<Book>& books, int index, std::string* why) {
    const long type = in.Read(16);
    if (type < 0 || type > 2) return false;
    in.Read(24);  // begin
    in.Read(24);  // end
    in.Read(24);  // partition size - 1
    const long classifications = in.Read(6) + 1;
    const long classBook = in.Read(8);
    if (in.Failed()) return false;
    long stageBooks = 0;
    for (long c = 0; c < classifications && !in.Failed(); ++c) {
        long cascade = in.Read(3);
        if (in.Read(1) == 1) cascade += in.Read(5) * 8;
        for (; cascade > 0; cascade >>= 1) stageBooks += cascade & 1;
    }
    std::vector<long> used = {classBook};
    for (long k = 0; k < stageBooks && !in.Failed(); ++k) used.push_back(in.Read(8));
    if (in.Failed()) return false;
    for (long book : used) {
        if (book >= long(books.size())) return false;
        if (books[size_t(book)].dimension < 1) {
            *why = "residue " + std::to_string(index) + " uses codebook " + std::to_string(book) +
                   ", whose dimension is 0";
            return false;
        }
    }
    return true;
}

const unsigned char kVorbis[6] = {'v', 'o', 'r', 'b', 'i', 's'};

bool IsHeader(const unsigned char* packet, size_t size, unsigned char type) {
    return size >= 7 && packet[0] == type && std::memcmp(packet + 1, kVorbis, 6) == 0;
}

// Pulls bytes into *out (at most capacity); 0 at the end of the data.
using ByteSource = std::function<size_t(char* out, size_t capacity)>;

// Every packet of a stream, from its beginning-of-stream page on.
struct PacketStream {
    explicit PacketStream(int serial) { ogg_stream_init(&state, serial); }
    ~PacketStream() { ogg_stream_clear(&state); }
    PacketStream(const PacketStream&) = delete;
    PacketStream& operator=(const PacketStream&) = delete;
    ogg_stream_state state;
};

// Checks each packet of the stream that reads as a setup header: wherever it
// stands (after a gap in the pages, say), the decoder may take it as one.
// False when one is refused.
bool CheckSetupPackets(PacketStream& stream, std::string* why) {
    ogg_packet packet;
    for (int result; (result = ogg_stream_packetout(&stream.state, &packet)) != 0;) {
        if (result < 0) continue;  // a gap in the pages: the packets after it still count
        const auto* bytes = static_cast<const unsigned char*>(packet.packet);
        const size_t size = size_t(std::max(0L, packet.bytes));
        if (IsHeader(bytes, size, 5) && !CheckVorbisSetupPacket(bytes, size, why)) return false;
    }
    return true;
}

bool CheckOggData(const ByteSource& source, std::string* why) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The streams begun so far, by serial number.
    std::map<int, std::unique_ptr<PacketStream>> streams;
    bool ok = true;
    for (bool more = true; ok && more;) {
        char* space = ogg_sync_buffer(&sync, 65536);
        const size_t got = space ? source(space, 65536) : 0;
        more = got > 0;
        if (more) ogg_sync_wrote(&sync, long(got));
        ogg_page page;
        for (int result; ok && (result = ogg_sync_pageout(&sync, &page)) != 0;) {
            if (result < 0) continue;  // bytes skipped to the next page
            const int serial = ogg_page_serialno(&page);
            if (ogg_page_bos(&page)) streams[serial] = std::make_unique<PacketStream>(serial);
            const auto it = streams.find(serial);
            if (it == streams.end()) continue;
            ogg_stream_pagein(&it->second->state, &page);
            ok = CheckSetupPackets(*it->second, why);
        }
    }
    ogg_sync_clear(&sync);
    return ok;
}

}  // namespace

bool CheckVorbisSetupPacket(const unsigned char* packet, size_t size, std::string* why) {
    std::string reason;
    const auto refuse = [&] {
        if (why)
            *why = reason.empty() ? "its Vorbis setup header cannot be read" : "its Vorbis setup header's " + reason;
        return false;
    };
    if (!IsHeader(packet, size, 5)) return refuse();
    BitReader in(packet + 7, size - 7);
    std::vector<Book> books(size_t(in.Read(8) + 1));
    for (size_t i = 0; i < books.size(); ++i) {
        if (!ReadBook(in, &books[i])) return refuse();
        if (!books[i].completeCode) {
            reason = "codebook " + std::to_string(i) + " has codeword lengths that do not make a complete code";
            return refuse();
        }
        if (books[i].lookup == 1 && books[i].dimension == 0 && books[i].used > 0) {
            reason = "codebook " + std::to_string(i) + " has a value lattice of dimension 0";
            return refuse();
        }
    }
    const long times = in.Read(6) + 1;
    for (long i = 0; i < times; ++i) {
        if (in.Read(16) != 0) return refuse();
    }
    const long floors = in.Read(6) + 1;
    for (long i = 0; i < floors; ++i) {
        if (!ReadFloor(in)) return refuse();
    }
    const long residues = in.Read(6) + 1;
    for (long i = 0; i < residues; ++i) {
        if (!ReadResidue(in, books, int(i), &reason)) return refuse();
    }
    return in.Failed() ? refuse() : true;
}

bool CheckVorbisHeaders(const unsigned char* bytes, size_t size, std::string* why) {
    size_t at = 0;
    return CheckOggData(
        [&](char* out, size_t capacity) {
            const size_t n = std::min(capacity, size - at);
            if (n > 0) std::memcpy(out, bytes + at, n);
            at += n;
            return n;
        },
        why);
}

bool CheckVorbisHeaders(std::istream& file, std::string* why) {
    file.clear();
    file.seekg(0);
    const bool ok = CheckOggData(
        [&](char* out, size_t capacity) {
            file.read(out, std::streamsize(capacity));
            return size_t(file.gcount());
        },
        why);
    file.clear();
    file.seekg(0);
    return ok;
}
