// Checks of sound files made before a library reads them, against faults of
// the libraries that the files' own contents would otherwise set off.
//
// ---- Ogg Vorbis, before libvorbis decodes a file -------------------------
//
// libvorbis 1.3.7 accepts setup headers that later kill or freeze the game:
// - a codebook's codeword lengths do not make a complete prefix code (they
//   over- or under-fill the code tree; a single used entry has length 1):
//   building the book fails, and the decoder's next attempt to start goes on
//   with that book and those after it zeroed; a residue then divides by their
//   dimension 0 (SIGFPE);
// - a residue's cascade book has dimension 0: a residue of type 0 divides by
//   it (classification books of dimension 0 are refused by libvorbis itself,
//   and by the check as well);
// - a codebook with a value lattice (lookup type 1) has dimension 0: building
//   it never ends.
// The check reads every packet of the file that reads as a setup header (in
// every stream, chained streams and packets after a gap in the pages
// included) with libogg's bit reader, in the decoder's own order, and refuses
// the file in each case. A setup header that cannot be read up to
// its residues is refused as well: libvorbis refuses it too.
//
// Not covered: faults of libvorbis elsewhere than in these books, and a file
// that changes between this check and the decoder's reading of it.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

// True when no Vorbis stream in the bytes has a setup header that leads the
// decoder to divide by zero; otherwise false with the reason in *why.
bool CheckVorbisHeaders(const unsigned char* bytes, size_t size, std::string* why);

// The same over a whole file read from its start; the stream is left cleared
// and at its start, ready for the decoder.
bool CheckVorbisHeaders(std::istream& file, std::string* why);

// The same over one setup header packet (the third header of a stream).
bool CheckVorbisSetupPacket(const unsigned char* packet, size_t size, std::string* why);

// ---- WAV, before freealut loads a file -------------------------------------
//
// freealut 1.1.0 allocates whatever a chunk header declares (up to 4 GiB from
// a file of a few bytes) before finding that the file is shorter. The check
// walks the RIFF chunk headers the way freealut does (a pad byte after a chunk
// of odd length, up to the data chunk) and refuses a file that is not a RIFF
// WAVE file or whose chunks declare more bytes than the file holds.

// True when the file is a RIFF WAVE file whose chunks up to the data chunk fit
// inside it; otherwise false with the reason in *why.
bool CheckWavChunks(const char* fileName, std::string* why);
// The same over the file's bytes.
bool CheckWavChunks(const unsigned char* bytes, size_t size, std::string* why);
