#pragma once

#include <cstdlib>

// The local time zone, read once.
//
// With TZ unset the C library takes the system's zone file, and it looks at
// that file again (a stat call) on every conversion between local time and
// UTC; a date read or written in local time makes several. Over a column of
// a million dates that is most of the work. Naming the same file in TZ, as
// the C library's own default, gives the same zone and the same results, and
// the library then reads the file once. A TZ that is set (empty included,
// which means UTC) is left as it is.
//
// Call first thing in main, before any thread starts: the environment is not
// safe to change while another thread reads it.
namespace LocalZone {

inline constexpr char const* system_zone_file = ":/etc/localtime";

inline void readSystemZoneOnce()
{
    if (std::getenv("TZ") == nullptr)
        ::setenv("TZ", system_zone_file, 0);
}

} // namespace LocalZone
