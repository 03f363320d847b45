# Shared by ./run, ./test and scripts/package: installs the Debian packages the build needs, only
# those that are missing, and configures and builds the tree.

TAVIK_PACKAGES="cmake ninja-build g++ qt6-base-dev qt6-serialport-dev fonts-liberation"
# The Debian package: dpkg-shlibdeps finds its dependencies, file finds the programs, and
# appstreamcli checks the metainfo file software centres read. ./test builds the package too.
TAVIK_PACKAGING_PACKAGES="dpkg-dev file appstream"

tavik_install() {
    missing=""
    for p in $TAVIK_PACKAGES "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends $missing || return 1
}

# tavik_configure DIR [CMAKE_OPTIONS...]: configures the tree into DIR, printing only a failure.
tavik_configure() {
    build_dir="$1"
    shift
    mkdir -p "$build_dir"
    cmake -S "$TAVIK_ROOT" -B "$build_dir" -G Ninja "$@" >"$build_dir/configure.log" 2>&1 || {
        cat "$build_dir/configure.log"
        return 1
    }
}

# tavik_build DIR [TARGETS...]: builds the targets of a configured tree, or all of them.
tavik_build() {
    build_dir="$1"
    shift
    if [ $# -eq 0 ]; then
        cmake --build "$build_dir" -j "$(nproc)"
    else
        cmake --build "$build_dir" -j "$(nproc)" --target "$@"
    fi
}
