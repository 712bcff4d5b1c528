#!/bin/sh
# Runs a test program in a network namespace of its own, where only loopback is up: the
# program's fixed service address (config/service_address.h) is then free for the service the test starts,
# whatever listens on it outside (a user's own service, another test run).
set -eu

# Listing a program's tests (gtest_discover_tests, while building) opens no port, so it needs
# no namespace, and building works where none can be made.
case " $* " in
*" --gtest_list_tests"*) exec "$@" ;;
esac

# Where the kernel or its policy refuses namespaces (Ubuntu restricts unprivileged user
# namespaces; hardened kernels disable them), the test says so and exits 77, which ctest counts
# as skipped.
if [ "$(id -u)" -eq 0 ]; then
    probe="unshare --net true"
else
    probe="unshare --user --map-root-user --net true"
fi
if ! refusal=$($probe 2>&1); then
    echo "skipped: needs a network namespace of its own, which cannot be made here: $refusal"
    exit 77
fi

if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
# An ordinary user enters through a user namespace in which it may bring loopback up; a
# second one gives the test back the caller's own user and group ids, so file permissions
# mean what they mean outside.
exec unshare --user --map-root-user --net sh -c '
    ip link set lo up
    uid=$1 gid=$2
    shift 2
    exec unshare --user --map-user="$uid" --map-group="$gid" "$@"
' sh "$(id -u)" "$(id -g)" "$@"
