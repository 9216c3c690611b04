#!/usr/bin/env bash
# ./orx.sh [ARGS]   set up, build Release into build/, build the game folder, run the game with ARGS
# ./orx.sh test     set up, build with the sanitizers into build-test/ (the benchmarks too), run the test suite
# ./orx.sh bench    set up, build the benchmarks in Release into build-bench/
# ./orx.sh fuzz NAME SECONDS   build and run one fuzz target with clang's libFuzzer
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

# Debian packages the build and the program need.
packages=(
    cmake ninja-build g++ pkg-config ccache
    libgtest-dev libbenchmark-dev
    libsdl2-dev zlib1g-dev libpng-dev libqhull-dev
    libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
    libtomcrypt-dev libtommath-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "orx.sh: installing ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        # Another apt or dpkg at work holds the package lock: wait for it.
        local wait=(-o DPkg::Lock::Timeout=600)
        $sudo apt-get "${wait[@]}" update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# The tests also run the fuzz targets briefly: clang with libFuzzer, and the
# LLVM tools CMake finds beside it.
case "${1:-run}" in test|fuzz) packages+=(clang libclang-rt-14-dev llvm lld) ;; esac
# OSMesa (llvmpipe) and Bullet are the peers of the side-by-side benchmarks
# only; the tests build every benchmark as well.
case "${1:-run}" in test|bench) packages+=(libosmesa6-dev libbullet-dev) ;; esac
# The tests' checks of the build (.ci/*.py).
case "${1:-run}" in test) packages+=(python3) ;; esac

jobs=${ORX_JOBS:-$(nproc)}

configure() { # dir, cmake options...
    local dir=$1; shift
    cmake -S "$top" -B "$top/$dir" -G Ninja "$@" >/dev/null
}

install_packages
case "${1:-run}" in
run|-*)
    configure build -DCMAKE_BUILD_TYPE=Release -DORX_TESTS=OFF
    cmake --build build -j "$jobs"
    [ "${1:-}" = run ] && shift
    cd build/game
    exec ../orx "$@"
    ;;
test)
    # The benchmarks are built with the tests, from the same objects, so that
    # they keep building; they are not run here.
    configure build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DORX_SANITIZE=ON -DORX_BENCH=ON
    # No source file includes a header of a layer above its own.
    python3 .ci/layers.py build-test
    cmake --build build-test -j "$jobs"
    # Every file the build read from outside the repository comes from the
    # packages above.
    python3 .ci/outside_files.py build-test "${packages[@]}"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export ORX_VIDEO=offscreen ORX_AUDIO=null
    (cd build-test && ctest --output-on-failure -j "$jobs")
    # With clang on the machine, every fuzz target also runs over its seeds
    # and 30 seconds of new inputs.
    if command -v clang++ >/dev/null; then
        configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
            -DORX_TESTS=OFF -DORX_FUZZ=ON
        cmake --build build-fuzz -j "$jobs" --target fuzz_all
        python3 .ci/outside_files.py build-fuzz "${packages[@]}"
        (cd build-fuzz/fuzz && ctest --output-on-failure -j "$jobs" -L fuzz-smoke)
    fi
    ;;
bench)
    configure build-bench -DCMAKE_BUILD_TYPE=Release -DORX_TESTS=OFF -DORX_BENCH=ON
    cmake --build build-bench -j "$jobs"
    ls build-bench/bench_* 2>/dev/null || true
    ;;
fuzz)
    name=${2:?usage: ./orx.sh fuzz NAME SECONDS}
    seconds=${3:-60}
    configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DORX_TESTS=OFF -DORX_FUZZ=ON
    cmake --build build-fuzz -j "$jobs" --target "fuzz_$name"
    mkdir -p "$top/build-fuzz/corpus-$name"
    seeds=()
    [ -d "$top/fuzz/corpus/$name" ] && seeds=("$top/fuzz/corpus/$name")
    "$top/build-fuzz/fuzz_$name" -max_total_time="$seconds" "$top/build-fuzz/corpus-$name" "${seeds[@]}"
    ;;
*)
    echo "usage: ./orx.sh [test|bench|fuzz NAME SECONDS]" >&2
    exit 2
    ;;
esac
