// Debian's RTKLIB as an independent reader of SP3 files (readsp3).  Debian ships
// the library without its header, so the declarations are made here and the
// fields read from RTKLIB's navigation record are located by probing with known
// values (the epoch count, the times of the first two epochs) instead of trusting
// a copied structure layout.  Include in one source file of a test executable
// linked with RTKLIB (TL_HAVE_RTKLIB).
#pragma once
#ifdef TL_HAVE_RTKLIB
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

extern "C" {
struct RtkTime {
  std::time_t time;
  double sec;
};
int readsp3(const char* file, void* nav, int opt);
int satno(int sys, int prn);
// Hooks that RTKLIB expects from the application.
int showmsg(const char*, ...) { return 0; }
void settspan(RtkTime, RtkTime) {}
void settime(RtkTime) {}
}

namespace rtksp3 {

const int SYS_GPS = 0x01;
const int SYS_GLO = 0x04;

// A zeroed navigation record, large enough for any RTKLIB build.
struct Nav {
  alignas(16) unsigned char bytes[1 << 20];
  Nav() { std::memset(bytes, 0, sizeof bytes); }
  int epochs() const {  // "ne", the fourth pair of counters
    int ne;
    std::memcpy(&ne, bytes + 24, sizeof ne);
    return ne;
  }
  // The precise-ephemeris array: the first pointer after the counters whose
  // target starts with the time FIRST.
  unsigned char* peph(std::time_t first) const {
    for (std::size_t off = 56; off < 1024; off += sizeof(void*)) {
      void* p;
      std::memcpy(&p, bytes + off, sizeof p);
      if (!p) continue;
      std::time_t t;
      std::memcpy(&t, p, sizeof t);
      if (t == first) return static_cast<unsigned char*>(p);
    }
    return nullptr;
  }
};

inline std::unique_ptr<Nav> read(const std::string& path) {
  auto nav = std::make_unique<Nav>();
  readsp3(path.c_str(), nav->bytes, 0);
  return nav;
}

// Layout of the precise-ephemeris records: size of one epoch record (found from
// the time of the second epoch, SPACING seconds after FIRST) and the number of
// satellite slots; 0 when not found.
struct Records {
  unsigned char* p = nullptr;
  std::size_t stride = 0, maxsat = 0;
  // Time, position and clock (RTKLIB's units: m, s) of satellite SAT at epoch K.
  std::time_t time(int k) const {
    std::time_t t;
    std::memcpy(&t, p + k * stride, sizeof t);
    return t;
  }
  std::array<double, 4> pos(int k, int sat) const {
    std::array<double, 4> v;
    std::memcpy(v.data(), p + k * stride + 24 + (sat - 1) * 32, sizeof(double) * 4);
    return v;
  }
  std::array<double, 4> vel(int k, int sat) const {
    std::array<double, 4> v;
    std::memcpy(v.data(), p + k * stride + 24 + maxsat * 48 + (sat - 1) * 32, sizeof(double) * 4);
    return v;
  }
};
inline Records records(const Nav& nav, std::time_t first, std::time_t spacing) {
  Records r;
  r.p = nav.peph(first);
  if (!r.p) return r;
  for (std::size_t s = 24; s < 400000; s += 8) {
    std::time_t t;
    std::memcpy(&t, r.p + s, sizeof t);
    if (t == first + spacing && (s - 24) % 120 == 0) {
      r.stride = s;
      break;
    }
  }
  r.maxsat = r.stride ? (r.stride - 24) / 120 : 0;  // pos, std, vel, vstd, cov, vco per satellite
  return r;
}

}  // namespace rtksp3
#endif
