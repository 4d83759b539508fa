#!/usr/bin/env bash
# The fresh-machine check: a new minimal Debian 12 root made from this
# machine's own apt sources, a clone of the committed HEAD of this repository
# in it with a read-only copy of ../shared beside it, and `.ci/run` run there
# as CI runs it (CI=true). Nothing is installed in the root by hand: whatever
# the build and the tests need must come from tools/deps.sh.
#
#   sudo tools/fresh-debian.sh            # VELMORA_FUZZ_SECONDS=5 trims the fuzzing
#   KEEP_ROOT=1 sudo tools/fresh-debian.sh   # keeps the root for a look afterwards
#   PACKAGE=1 sudo tools/fresh-debian.sh     # then builds, installs, starts and
#                                            # purges the Debian package there
#
# Needs root, mmdebstrap, git and a network path to the Debian mirrors.
set -euo pipefail

[ "$(id -u)" -eq 0 ] || {
  echo "fresh-debian: run as root (it makes a root file system and mounts in it)" >&2
  exit 1
}
for tool in mmdebstrap git unshare chroot; do
  command -v "$tool" >/dev/null || {
    echo "fresh-debian: $tool is missing (apt-get install mmdebstrap git util-linux coreutils)" >&2
    exit 1
  }
done

REPO=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
SHARED=$(cd "$REPO/.." && pwd)/shared
[ -d "$SHARED" ] || {
  echo "fresh-debian: no $SHARED beside the repository" >&2
  exit 1
}
HEAD=$(git -C "$REPO" rev-parse HEAD)

# The Debian 12 entries of the machine's apt sources, as one-line entries
# (both the one-line format and deb822 .sources files are read; other
# vendors' repositories are left out).
sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && $3 ~ /^bookworm/ { $1 = $1; print }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no")
          for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
            if (suite[s] ~ /^bookworm/) print "deb", uri[u], suite[s], comps
        types = ""; nu = ns = 0; comps = ""; enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
        if (key == "types") types = $0
        else if (key == "uris") nu = split($0, uri, " ")
        else if (key == "suites") ns = split($0, suite, " ")
        else if (key == "components") comps = $0
        else if (key == "enabled") enabled = tolower($0)
      }
      END { flush() }' "$f"
  done
}
SOURCES=$(sources | awk '!seen[$0]++')
[ -n "$SOURCES" ] || {
  echo "fresh-debian: no Debian 12 (bookworm) entry in /etc/apt/sources.list*" >&2
  exit 1
}

ROOT=$(mktemp -d "${TMPDIR:-/var/tmp}/velmora-fresh.XXXXXX")
started=$(date +%s)
cleanup() {
  local rc=$?
  if [ -n "${KEEP_ROOT:-}" ]; then
    echo "fresh-debian: the root is kept in $ROOT"
  elif findmnt -rn -o TARGET | grep -q "^$ROOT"; then
    # Never delete through a mount that is still there (it could be /dev).
    echo "fresh-debian: mounts remain under $ROOT; it is not deleted" >&2
  else
    rm -rf --one-file-system "$ROOT"
  fi
  exit "$rc"
}
trap cleanup EXIT

echo "fresh-debian: a minimal Debian 12 root in $ROOT from:"
echo "$SOURCES" | sed 's/^/  /'
mmdebstrap --variant=minbase --quiet bookworm "$ROOT" - <<<"$SOURCES"
made=$(date +%s)

# The repository as committed (no work in progress), and the shared folder.
mkdir -p "$ROOT/build"
git clone --quiet --no-hardlinks "$REPO" "$ROOT/build/velmora"
git -C "$ROOT/build/velmora" checkout --quiet --detach "$HEAD"
cp -r "$SHARED" "$ROOT/build/shared"
cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
echo "fresh-debian: $HEAD cloned; root made in $((made - started)) s"

# The run happens in a mount namespace of its own, so its mounts vanish with
# it however it ends; they are also taken down in order when it ends normally.
set +e
unshare --mount --propagation private env ROOT="$ROOT" FUZZ="${VELMORA_FUZZ_SECONDS:-}" PKG="${PACKAGE:-}" bash -euo pipefail -c '
  mounted=()
  bind() {
    mkdir -p "$ROOT$2"
    mount "${@:3}" "$1" "$ROOT$2"
    mounted=("$ROOT$2" "${mounted[@]}")
  }
  unmount() { local m; for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done; }
  trap unmount EXIT
  bind proc /proc -t proc
  bind sysfs /sys -t sysfs
  bind /dev /dev --rbind
  mount --make-rslave "$ROOT/dev"
  bind shm /dev/shm -t tmpfs -o mode=1777
  # ../shared is read-only, as on the CI machine.
  bind "$ROOT/build/shared" /build/shared --bind
  mount -o remount,bind,ro "$ROOT/build/shared"
  chroot "$ROOT" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 CI=true ${FUZZ:+VELMORA_FUZZ_SECONDS=$FUZZ} \
    bash -c "cd /build/velmora && bash .ci/run && { [ -z \"$PKG\" ] || tools/package-check.sh build; }"
'
rc=$?
set -e
ended=$(date +%s)
echo "fresh-debian: .ci/run ended with $rc after $((ended - made)) s (whole check $((ended - started)) s)"
exit "$rc"
