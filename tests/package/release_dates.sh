#!/usr/bin/env bash
# The changelog and AppStream dates come from the sources, never from the
# build's clock: two builds of one commit write the same bytes, dated by
# SOURCE_DATE_EPOCH when set, else by the last commit, else by a fixed date.
# Writes the two files as the build does (cmake/ReleaseDates.cmake), no build.
# Usage: release_dates.sh SOURCE_DIR [CMAKE]
set -uo pipefail
source_dir="${1:?usage: $0 SOURCE_DIR [CMAKE]}"
cmake="${2:-cmake}"
status=0
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Writes the files of one build into a folder of its own.
build() { # folder [sources]
    "$cmake" -DSOURCE_DIR="${2:-$source_dir}" -DOUTPUT_DIR="$scratch/$1" -DPROJECT_VERSION=1.2.3 \
        -P "$source_dir/cmake/ReleaseDates.cmake" || {
        echo "release dates: cmake -P failed for $1" >&2
        status=1
    }
}

# The two dates of a build, as "release|changelog".
dates() {
    local release changelog
    release=$(sed -n 's/.*<release version="1.2.3" date="\([^"]*\)".*/\1/p' \
        "$scratch/$1/org.tickvale.Tickvale.metainfo.xml")
    changelog=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$scratch/$1/changelog")
    echo "$release|$changelog"
}

expect() { # rule folder expected
    local got
    got=$(dates "$2")
    if [[ $got != "$3" ]]; then
        echo "release dates, $1: '$got', not '$3'" >&2
        status=1
    fi
}

same() { # rule folder folder
    for f in changelog org.tickvale.Tickvale.metainfo.xml; do
        cmp -s "$scratch/$2/$f" "$scratch/$3/$f" || {
            echo "release dates, $1: $f differs between two builds" >&2
            status=1
        }
    done
}

at() { # epoch: both dates as the files spell them
    echo "$(date -u -d "@$1" +%F)|$(LC_ALL=C date -u -d "@$1" '+%a, %d %b %Y %H:%M:%S +0000')"
}

# SOURCE_DATE_EPOCH dates both, whatever the clock says a second later.
SOURCE_DATE_EPOCH=1700000000 build epoch1
sleep 1
SOURCE_DATE_EPOCH=1700000000 build epoch2
expect "SOURCE_DATE_EPOCH" epoch1 "2023-11-14|Tue, 14 Nov 2023 22:13:20 +0000"
same "SOURCE_DATE_EPOCH" epoch1 epoch2

# Without it, a checkout is dated by its last commit.
if last=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) && [[ -n $last ]]; then
    (unset SOURCE_DATE_EPOCH; build commit1)
    sleep 1
    (unset SOURCE_DATE_EPOCH; build commit2)
    expect "the last commit" commit1 "$(at "$last")"
    same "the last commit" commit1 commit2
else
    echo "release dates: $source_dir is no git checkout; the last commit's case is left out"
fi

# Sources without their history (a tarball): a fixed date, not today's.
mkdir -p "$scratch/tarball/packaging"
cp "$source_dir/packaging/changelog" "$source_dir/packaging/org.tickvale.Tickvale.metainfo.xml.in" \
    "$scratch/tarball/packaging/"
(unset SOURCE_DATE_EPOCH; cd "$scratch" && GIT_CEILING_DIRECTORIES="$scratch" build fixed "$scratch/tarball")
expect "sources without history" fixed "$(at 0)"

exit $status
