#!/usr/bin/env bash
# Usage: deb_check.sh PACKAGE.deb
# The package made by `make deb` (which lintian has passed): named tervix_<version>_<arch>.deb,
# it depends on run-time libraries only, suggests ffmpeg, recommends the Noto fonts, and holds
# every program with its man page, the run-time files and the desktop files under /usr.
set -euo pipefail
deb=$1
failures=0
fail() { echo "$deb: $*" >&2; failures=$((failures + 1)); }

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "${deb##*/}" = "tervix_${version}_${arch}.deb" ] || fail "named other than tervix_${version}_${arch}.deb"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "no library dependencies: $depends"
! grep -qE -- '-dev\b|cmake|g\+\+|gtest' <<<"$depends" || fail "build tools among the dependencies: $depends"
[ "$(dpkg-deb -f "$deb" Suggests)" = ffmpeg ] || fail "does not suggest ffmpeg"
# The fonts that let tervix-depth draw text in nearly every script.
recommends=$(dpkg-deb -f "$deb" Recommends)
for font in fonts-noto-core fonts-noto-cjk; do
    grep -qw -- "$font" <<<"$recommends" || fail "does not recommend $font: $recommends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
programs=$(grep -oE '^\./usr/bin/[^/]+$' <<<"$contents" | sed 's|.*/||')
[ -n "$programs" ] || fail "holds no programs"
for program in $programs; do
    grep -qx "./usr/share/man/man1/$program.1.gz" <<<"$contents" || fail "no man page of $program"
done
for file in share/tervix/help/index.html share/tervix/samples/sphere.tga \
            share/applications/tervix.desktop share/metainfo/tervix.metainfo.xml \
            share/mime/packages/tervix.xml share/icons/hicolor/48x48/apps/tervix.png \
            share/doc/tervix/copyright; do
    grep -qx "./usr/$file" <<<"$contents" || fail "does not hold /usr/$file"
done
! grep -vqE '^\./(usr/|$)' <<<"$contents" || fail "holds files outside /usr"
exit $((failures > 0))
