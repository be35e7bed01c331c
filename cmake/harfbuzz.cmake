# HarfBuzz (MIT), the OpenType shaping engine behind the Unicode text mode's
# typesetting, built from the upstream sources scripts/setup.sh fetched into
# ${ORVANTA_DEPS_DIR}/harfbuzz, as the static library `orvanta_harfbuzz`: its
# single-file amalgamation src/harfbuzz.cc only, the same for every preset.
#
# No backend is built in (FreeType, ICU, GLib, Uniscribe, DirectWrite, GDI:
# none of their HAVE_* is defined); HarfBuzz reads the font file itself and
# uses its own Unicode tables. The configuration is HarfBuzz's lean one
# (HB_LEAN and HB_MINI) with HB_NO_LEGACY undone: that keeps the fallback
# shaping that draws Arabic through a font's presentation forms when the font
# has no OpenType Arabic tables, and the fallback mark placement, and keeps
# the legacy 'kern' table and the older cmap subtables such fonts carry.
# HB_NO_OPEN is undone too: 10.2's hb_face_create_from_file_or_fail calls the
# blob's file functions that it leaves out, and would not link.
# Consumers include <hb.h> and <hb-ot.h>.

set(HARFBUZZ_DIR "${ORVANTA_DEPS_DIR}/harfbuzz")
if(NOT EXISTS "${HARFBUZZ_DIR}/src/harfbuzz.cc")
  message(FATAL_ERROR "HarfBuzz sources missing in ${HARFBUZZ_DIR}: run scripts/setup.sh")
endif()

# HarfBuzz reads this header after HB_LEAN and HB_MINI have done their work.
set(_harfbuzz_override "${CMAKE_BINARY_DIR}/harfbuzz/orvanta-hb-config.h")
file(CONFIGURE OUTPUT ${_harfbuzz_override} CONTENT
  "/* Written by cmake/harfbuzz.cmake: HB_LEAN and HB_MINI without HB_NO_LEGACY and HB_NO_OPEN. */\n#undef HB_NO_LEGACY\n#undef HB_NO_OPEN\n")

add_library(orvanta_harfbuzz STATIC ${HARFBUZZ_DIR}/src/harfbuzz.cc)
target_include_directories(orvanta_harfbuzz SYSTEM PUBLIC ${HARFBUZZ_DIR}/src)
target_compile_definitions(orvanta_harfbuzz PRIVATE HB_LEAN HB_MINI HB_CONFIG_OVERRIDE_H="${_harfbuzz_override}")
# Upstream code: its warnings are not ours to fix. HarfBuzz uses neither
# exceptions nor RTTI; leaving them out keeps the plug-in smaller.
target_compile_options(orvanta_harfbuzz PRIVATE -w -fno-exceptions -fno-rtti)
if(MINGW)
  # The amalgamation has more sections than a plain COFF object allows.
  target_compile_options(orvanta_harfbuzz PRIVATE -Wa,-mbig-obj)
endif()

# HarfBuzz's licence goes beside the plug-in in the Windows install (and so
# in the release archive).
if(WIN32)
  install(FILES "${HARFBUZZ_DIR}/COPYING" DESTINATION licenses RENAME HarfBuzz-COPYING.txt)
endif()
