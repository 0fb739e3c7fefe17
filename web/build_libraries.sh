#!/bin/bash
# Builds the libraries the WebAssembly engine links (zlib, libdeflate, libspng, libjpeg-turbo
# and giflib) with emcc from Debian's source packages, into $1 (include/ and lib/). The
# sources come through a private apt state under $1, so the system's apt lists stay untouched.
set -euo pipefail
out=$(realpath -m "$1")
if [ -f "$out/lib/.complete" ]; then exit 0; fi
mkdir -p "$out/src" "$out/include" "$out/lib" "$out/apt/lists/partial"
cd "$out/src"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$out/apt/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$out/apt/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
             -o "Dir::State::Lists=$out/apt/lists")
if ! ls -d zlib-*/ libdeflate-*/ libspng-*/ libjpeg-turbo-*/ giflib-*/ >/dev/null 2>&1; then
    apt-get "${apt_options[@]}" update -qq
    apt-get "${apt_options[@]}" source -qq zlib libspng libdeflate libjpeg-turbo giflib >/dev/null
fi
flags=(-O3 -DNDEBUG)

build_archive() {  # name, include directory, sources...
    local name=$1 include=$2
    shift 2
    [ -f "$out/lib/lib$name.a" ] && return 0
    mkdir -p "obj/$name"
    local objects=()
    for source in "$@"; do
        local object="obj/$name/$(basename "${source%.c}").o"
        emcc "${flags[@]}" -I"$include" -I"$out/include" -c "$source" -o "$object"
        objects+=("$object")
    done
    rm -f "$out/lib/lib$name.a"
    emar rcs "$out/lib/lib$name.a" "${objects[@]}"
}

zlib=$(ls -d zlib-*/ | head -1)
build_archive z "$zlib" "$zlib"{adler32,compress,crc32,deflate,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$zlib"zlib.h "$zlib"zconf.h "$out/include/"

deflate=$(ls -d libdeflate-*/ | head -1)
build_archive deflate "$deflate" "$deflate"lib/*.c
cp "$deflate"libdeflate.h "$out/include/"

spng=$(ls -d libspng-*/ | head -1)
flags+=(-DSPNG_STATIC)
build_archive spng "$spng"spng "$spng"spng/spng.c
cp "$spng"spng/spng.h "$out/include/"

gif=$(ls -d giflib-*/ | head -1)
build_archive gif "$gif" "$gif"{dgif_lib,egif_lib,gifalloc,gif_err,gif_font,gif_hash,openbsd-reallocarray,quantize}.c
cp "$gif"gif_lib.h "$out/include/"

jpeg=$(ls -d libjpeg-turbo-*/ | head -1)
[ -f "$out/lib/libjpeg.a" ] && { touch "$out/lib/.complete"; exit 0; }
emcmake cmake -S "$jpeg" -B obj/jpeg -DCMAKE_BUILD_TYPE=Release -DWITH_SIMD=0 -DENABLE_SHARED=0 \
    -DWITH_TURBOJPEG=0 -DWITH_JAVA=0 >/dev/null
# The configure step's size test misreads wasm32: a size_t has 4 bytes.
sed -i 's/#define SIZEOF_SIZE_T .*/#define SIZEOF_SIZE_T 4/' obj/jpeg/jconfigint.h
cmake --build obj/jpeg -j4 --target jpeg-static >/dev/null
cp obj/jpeg/libjpeg.a "$out/lib/"
cp "$jpeg"jpeglib.h "$jpeg"jmorecfg.h "$jpeg"jerror.h obj/jpeg/jconfig.h "$out/include/"
touch "$out/lib/.complete"
