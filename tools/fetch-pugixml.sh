#!/usr/bin/env bash
# Fetches Debian's source package of pugixml, the version of the installed libpugixml-dev, into
# .deps/pugixml (pugixml.cpp and its headers), so that builds which cannot link Debian's binary
# (the Windows build) compile it themselves. apt's own source client does the fetch, with a source
# entry of its own in a private configuration: the machine's package lists are left as they are.
# Does nothing when the sources are already there.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(dpkg-query -W -f='${Version}' libpugixml-dev)
dest=.deps/pugixml
if [ -f "$dest/VERSION" ] && [ "$(cat "$dest/VERSION")" = "$version" ]; then exit 0; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/fetch"
echo "deb-src http://deb.debian.org/debian $codename main" >"$work/sources.list"
apt_options=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache"
             -o APT::Sandbox::User="$(id -un)" -qq)
apt-get "${apt_options[@]}" update
# apt checks the downloaded files against the signed source index.
(cd "$work/fetch" && apt-get "${apt_options[@]}" source --download-only "pugixml=$version")

rm -rf "$dest" && mkdir -p "$dest"
tar -xzf "$work"/fetch/pugixml_*.orig.tar.gz -C "$work/fetch"
cp "$work"/fetch/pugixml-*/src/pugixml.cpp "$work"/fetch/pugixml-*/src/pugixml.hpp \
   "$work"/fetch/pugixml-*/src/pugiconfig.hpp "$work"/fetch/pugixml-*/LICENSE.md "$dest/"
echo "$version" >"$dest/VERSION"
