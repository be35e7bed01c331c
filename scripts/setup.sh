#!/usr/bin/env bash
# One-time (and idempotent) machine set-up for building and testing Orvanta.
#
# Installs the Debian packages, registers qemu-user's i386 emulator with
# binfmt_misc (these machines cannot run 32-bit code natively), fetches and
# checksums the third-party sources from Debian source packages, and creates
# the Wine prefix the Windows tests run in. Everything fetched lives in
# $ORVANTA_CACHE (default /var/cache/orvanta), outside the clone, so a second
# run downloads nothing.
set -euo pipefail

CACHE="${ORVANTA_CACHE:-/var/cache/orvanta}"
TOOLS="$CACHE/tools"
DEPS="$CACHE/deps"
APTDIR="$CACHE/apt"
PREFIX="$CACHE/wineprefix"

IMGUI_SHA256=e7bd201d56b5ee90d24d5dac85e5c12f98bdb95410252a62d27b7f89e4566d48
IMGUI_VERSION_KNOWN=1.92.2b+ds-1
MUMBLE_VERSION=1.5.735-5+deb13u1
MUMBLE_SHA256=db8990079f556a877218d471bcf2c24eb5e4520b652f3c20793d0aadedaae6ae
FRIBIDI_VERSION_KNOWN=1.0.16-5
FRIBIDI_SHA256=1b1cde5b235d40479e91be2f0e88a309e3214c8ab470ec8a2744d82a5a9ea05c
HARFBUZZ_VERSION_KNOWN=10.2.0-1+deb13u1
HARFBUZZ_SHA256=620e3468faec2ea8685d32c46a58469b850ef63040b3565cde05959825b48227
# Test data only (never packaged): Arabic-script fonts from Debian 12's archive.
NOTO_CORE_VERSION=20201225-1
NOTO_CORE_SHA256=58f4f0bb6720f919f92096b3508e1412a0f1544424ade6c5b5bf1eb694dd64ba

log() { printf '[setup] %s\n' "$*"; }
die() {
    printf '[setup] ERROR: %s\n' "$*" >&2
    exit 1
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "run as root (or install sudo)"
    SUDO="sudo"
fi

mkdir -p "$CACHE" "$TOOLS" "$DEPS" 2>/dev/null || {
    $SUDO mkdir -p "$CACHE" "$TOOLS" "$DEPS"
    $SUDO chown -R "$(id -u):$(id -g)" "$CACHE"
}

# --- Debian packages ---------------------------------------------------------
PACKAGES=(
    g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
    wine wine32:i386 xvfb xauth libgl1-mesa-dri:i386 libgl1:i386 libglx-mesa0:i386
    libxbyak-dev cmake ninja-build googletest
    clang libclang-rt-14-dev llvm
    libbenchmark-dev nlohmann-json3-dev libfribidi-dev libfribidi-bin libharfbuzz-bin libstb-dev chromium
    fonts-dejavu-core python3 pkg-config dpkg-dev xz-utils ca-certificates mount
)

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture"
    $SUDO dpkg --add-architecture i386
    $SUDO apt-get update -qq
fi
mapfile -t MISSING < <(missing_packages)
if [ "${#MISSING[@]}" -gt 0 ]; then
    log "installing packages: ${MISSING[*]}"
    $SUDO apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${MISSING[@]}" >/dev/null
fi

# --- private apt configuration for other suites ------------------------------
# Built from the mirror the machine already uses, so no host name is written
# down anywhere.
mirror_uri() {
    awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources
}
mirror_keyring() {
    awk '/^Signed-By:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources
}

APT_OPTS=()
private_apt() {
    if [ "${#APT_OPTS[@]}" -eq 0 ]; then
        local uri key
        uri="$(mirror_uri)"
        key="$(mirror_keyring)"
        [ -n "$uri" ] || die "no mirror URI in /etc/apt/sources.list.d/debian.sources"
        mkdir -p "$APTDIR/lists/partial" "$APTDIR/cache/archives/partial"
        {
            echo "deb [signed-by=$key] $uri sid main"
            echo "deb-src [signed-by=$key] $uri sid main"
            echo "deb-src [signed-by=$key] $uri trixie main"
        } >"$APTDIR/sources.list"
        APT_OPTS=(-o "Dir::Etc::SourceList=$APTDIR/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$APTDIR/lists" -o "Dir::Cache=$APTDIR/cache"
            -o APT::Architecture=amd64 -o APT::Architectures::=amd64 -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
        log "updating the private apt lists (sid, trixie)"
        apt-get "${APT_OPTS[@]}" update -qq >/dev/null
    fi
}

# --- qemu-user's i386 emulator -----------------------------------------------
QEMU="$TOOLS/qemu/usr/bin/qemu-i386"
if [ ! -x "$QEMU" ]; then
    private_apt
    log "fetching qemu-user from unstable"
    (cd "$TOOLS" && apt-get "${APT_OPTS[@]}" download -qq qemu-user >/dev/null)
    deb="$(ls -t "$TOOLS"/qemu-user_*.deb | head -n1)"
    rm -rf "$TOOLS/qemu"
    dpkg-deb -x "$deb" "$TOOLS/qemu"
    rm -f "$deb"
    [ -x "$QEMU" ] || die "qemu-i386 not found in the qemu-user package"
fi

BINFMT=/proc/sys/fs/binfmt_misc
if ! mountpoint -q "$BINFMT"; then
    $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT"
fi
if [ -e "$BINFMT/qemu-i386" ] && ! grep -q "interpreter $QEMU" "$BINFMT/qemu-i386"; then
    echo -1 | $SUDO tee "$BINFMT/qemu-i386" >/dev/null
fi
if [ ! -e "$BINFMT/qemu-i386" ]; then
    log "registering qemu-i386 with binfmt_misc"
    printf '%s' ":qemu-i386:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:$QEMU:FP" |
        $SUDO tee "$BINFMT/register" >/dev/null
fi
LIBC32=/usr/lib/i386-linux-gnu/libc.so.6
[ -e "$LIBC32" ] || LIBC32=/lib/i386-linux-gnu/libc.so.6
if ! "$LIBC32" >/dev/null 2>&1; then
    die "32-bit programs do not run: executing $LIBC32 failed. Check $BINFMT/qemu-i386 and $QEMU."
fi

# --- third-party sources -----------------------------------------------------
sha_ok() { echo "$2  $1" | sha256sum -c --status; }

IMGUI_DIR="$DEPS/imgui"
if [ ! -f "$IMGUI_DIR/.complete" ]; then
    private_apt
    ver="$(apt-cache "${APT_OPTS[@]}" showsrc imgui 2>/dev/null | awk '/^Version:/ { print $2; exit }')"
    [ -n "$ver" ] || die "the imgui source package is not in unstable"
    case "$ver" in
        1.92.*) ;;
        *) die "unstable carries imgui $ver, outside the 1.92 series we build against" ;;
    esac
    log "fetching imgui $ver"
    mkdir -p "$DEPS/download"
    (cd "$DEPS/download" && apt-get "${APT_OPTS[@]}" source --download-only -qq "imgui=$ver" >/dev/null)
    upstream="${ver%-*}"
    tarball="$(ls "$DEPS/download"/imgui_"$upstream".orig.tar.* | head -n1)"
    if [ "$ver" = "$IMGUI_VERSION_KNOWN" ]; then
        sha_ok "$tarball" "$IMGUI_SHA256" || die "checksum mismatch for $tarball"
    else
        log "WARNING: unstable moved on to imgui $ver (known: $IMGUI_VERSION_KNOWN); checksum taken from the signed Sources index only"
    fi
    rm -rf "$IMGUI_DIR" && mkdir -p "$IMGUI_DIR"
    tar -xf "$tarball" -C "$IMGUI_DIR" --strip-components=1
    [ -f "$IMGUI_DIR/backends/imgui_impl_dx9.cpp" ] || die "imgui sources lack the DX9 backend"
    echo "$ver" >"$IMGUI_DIR/.complete"
fi

MINHOOK_DIR="$DEPS/minhook"
if [ ! -f "$MINHOOK_DIR/.complete" ]; then
    private_apt
    log "fetching mumble $MUMBLE_VERSION (for its bundled MinHook)"
    mkdir -p "$DEPS/download"
    (cd "$DEPS/download" && apt-get "${APT_OPTS[@]}" source --download-only -qq "mumble=$MUMBLE_VERSION" >/dev/null)
    upstream="${MUMBLE_VERSION%-*}"
    tarball="$(ls "$DEPS/download"/mumble_"$upstream".orig.tar.* | head -n1)"
    sha_ok "$tarball" "$MUMBLE_SHA256" || die "checksum mismatch for $tarball"
    tmp="$(mktemp -d)"
    tar -xf "$tarball" -C "$tmp" --wildcards '*/3rdparty/minhook/*'
    rm -rf "$MINHOOK_DIR"
    mv "$tmp"/*/3rdparty/minhook "$MINHOOK_DIR"
    rm -rf "$tmp"
    [ -f "$MINHOOK_DIR/src/hook.c" ] || die "MinHook sources incomplete"
    echo "$MUMBLE_VERSION" >"$MINHOOK_DIR/.complete"
fi

# FriBidi (LGPL-2.1-or-later) for the Unicode text mode, built from source by
# cmake/fribidi.cmake. As for imgui, only the upstream tarball is fetched
# (--tar-only: the mirror may lack the .dsc). The tables that upstream ships
# pre-generated are deleted, so the build has to make them with FriBidi's own
# generators.
FRIBIDI_DIR="$DEPS/fribidi"
if [ ! -f "$FRIBIDI_DIR/.complete" ]; then
    private_apt
    ver="$(apt-cache "${APT_OPTS[@]}" madison fribidi 2>/dev/null |
        awk -F'|' '$3 ~ /sid\/main Sources/ { gsub(/ /, "", $2); print $2 }' | sort -V | tail -n1)"
    [ -n "$ver" ] || die "the fribidi source package is not in unstable"
    upstream="${ver%-*}"
    log "fetching fribidi $ver"
    mkdir -p "$DEPS/download"
    (cd "$DEPS/download" && apt-get "${APT_OPTS[@]}" source --download-only --tar-only -qq "fribidi=$ver" >/dev/null)
    tarball="$(ls "$DEPS/download"/fribidi_"$upstream".orig.tar.* | head -n1)"
    if [ "$upstream" = "${FRIBIDI_VERSION_KNOWN%-*}" ]; then
        sha_ok "$tarball" "$FRIBIDI_SHA256" || die "checksum mismatch for $tarball"
    else
        log "WARNING: unstable moved on to fribidi $ver (known: $FRIBIDI_VERSION_KNOWN); checksum taken from the signed Sources index only"
    fi
    rm -rf "$FRIBIDI_DIR" && mkdir -p "$FRIBIDI_DIR"
    tar -xf "$tarball" -C "$FRIBIDI_DIR" --strip-components=1
    [ -f "$FRIBIDI_DIR/lib/fribidi.c" ] && [ -f "$FRIBIDI_DIR/gen.tab/packtab.c" ] || die "fribidi sources incomplete"
    rm -f "$FRIBIDI_DIR"/lib/{bidi-type,joining-type,arabic-shaping,mirroring,brackets,brackets-type}.tab.i \
        "$FRIBIDI_DIR/lib/fribidi-unicode-version.h"
    echo "$ver" >"$FRIBIDI_DIR/.complete"
fi

# HarfBuzz (MIT) for typesetting in the Unicode text mode, built from its
# single-file amalgamation by cmake/harfbuzz.cmake. Debian 13 "trixie" is
# preferred over unstable: its 10.2.0 stays in the archive. Only the upstream
# tarball is fetched (--tar-only), and only its sources and licence are kept.
HARFBUZZ_DIR="$DEPS/harfbuzz"
if [ ! -f "$HARFBUZZ_DIR/.complete" ]; then
    private_apt
    ver="$(apt-cache "${APT_OPTS[@]}" madison harfbuzz 2>/dev/null |
        awk -F'|' '$3 ~ /trixie\/main Sources/ { gsub(/ /, "", $2); print $2 }' | sort -V | tail -n1)"
    [ -n "$ver" ] || die "the harfbuzz source package is not in trixie"
    upstream="${ver%-*}"
    log "fetching harfbuzz $ver"
    mkdir -p "$DEPS/download"
    (cd "$DEPS/download" && apt-get "${APT_OPTS[@]}" source --download-only --tar-only -qq "harfbuzz=$ver" >/dev/null)
    tarball="$(ls "$DEPS/download"/harfbuzz_"$upstream".orig.tar.* | head -n1)"
    if [ "$upstream" = "${HARFBUZZ_VERSION_KNOWN%-*}" ]; then
        sha_ok "$tarball" "$HARFBUZZ_SHA256" || die "checksum mismatch for $tarball"
    else
        log "WARNING: trixie moved on to harfbuzz $ver (known: $HARFBUZZ_VERSION_KNOWN); checksum taken from the signed Sources index only"
    fi
    rm -rf "$HARFBUZZ_DIR" && mkdir -p "$HARFBUZZ_DIR"
    top="$(tar -tf "$tarball" | awk -F/ 'NR == 1 { print $1 }')"
    tar -xf "$tarball" -C "$HARFBUZZ_DIR" --strip-components=1 "$top/src" "$top/COPYING"
    [ -f "$HARFBUZZ_DIR/src/harfbuzz.cc" ] && [ -f "$HARFBUZZ_DIR/COPYING" ] || die "harfbuzz sources incomplete"
    echo "$ver" >"$HARFBUZZ_DIR/.complete"
fi

# Fonts for the typesetting tests, test data only: Noto Naskh Arabic, Noto
# Nastaliq Urdu and Noto Kufi Arabic from the machine's own suite, pinned and
# checksummed, and a copy of Noto Naskh Arabic without its OpenType layout
# tables (every font packaged has them), which HarfBuzz shapes through the
# presentation forms its character map holds.
TEST_FONTS="$CACHE/testfonts"
if [ "$(cat "$TEST_FONTS/.complete" 2>/dev/null)" != "fonts-noto-core=$NOTO_CORE_VERSION" ]; then
    log "fetching the test fonts (fonts-noto-core $NOTO_CORE_VERSION)"
    rm -rf "$TEST_FONTS" && mkdir -p "$TEST_FONTS/download"
    if (cd "$TEST_FONTS/download" &&
        apt-get -o APT::Sandbox::User=root download -qq "fonts-noto-core=$NOTO_CORE_VERSION" >/dev/null 2>&1); then
        deb="$TEST_FONTS/download/fonts-noto-core_${NOTO_CORE_VERSION}_all.deb"
        sha_ok "$deb" "$NOTO_CORE_SHA256" || die "checksum mismatch for $deb"
        dpkg-deb -x "$deb" "$TEST_FONTS/download/x"
        for font in NotoNaskhArabic-Regular NotoNastaliqUrdu-Regular NotoKufiArabic-Regular; do
            cp "$TEST_FONTS/download/x/usr/share/fonts/truetype/noto/$font.ttf" "$TEST_FONTS/"
        done
        python3 "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/strip-layout-tables.py" "$TEST_FONTS/NotoNaskhArabic-Regular.ttf" \
            "$TEST_FONTS/NotoNaskhArabic-NoLayout.ttf"
        rm -rf "$TEST_FONTS/download"
        echo "fonts-noto-core=$NOTO_CORE_VERSION" >"$TEST_FONTS/.complete"
    else
        rm -rf "$TEST_FONTS/download"
        log "WARNING: fonts-noto-core $NOTO_CORE_VERSION is not in this machine's apt sources; the typesetting tests that need its fonts will be skipped"
    fi
fi

# --- Wine prefix ---------------------------------------------------------------
if [ ! -f "$PREFIX/.complete" ]; then
    log "creating the Wine prefix (about 20 s)"
    rm -rf "$PREFIX"
    export WINEPREFIX="$PREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    xvfb-run -a wineboot -i >/dev/null 2>&1 || true
    xvfb-run -a wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w || true
    [ -f "$PREFIX/system.reg" ] || die "Wine prefix creation failed"
    touch "$PREFIX/.complete"
fi

log "ready (cache: $CACHE)"
