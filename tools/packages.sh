# need_packages PACKAGE... : installs the Debian packages that are missing
# (as root), or names them and stops (as anyone else).  Sourced by the
# example and test scripts.
need_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing Debian packages: ${missing[*]}; install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "installing missing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# Packages that building every program needs, the 32-bit ARM one included.
BUILD_PACKAGES=(cmake make gcc g++ binutils libfast-float-dev g++-arm-linux-gnueabihf qemu-user dpkg-dev)
