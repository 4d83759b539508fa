# Sourced by the sanitizer and fuzz runs so that each gives the same answers
# whether CI or a person starts it: system libraries' own one-time
# allocations are not the game's leaks (tools/lsan.supp), and every report
# stops the run. Settings already in the environment are kept.
: "${LSAN_OPTIONS:=suppressions=$ROOT/tools/lsan.supp:print_suppressions=0}"
: "${ASAN_OPTIONS:=detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
: "${UBSAN_OPTIONS:=print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS ASAN_OPTIONS UBSAN_OPTIONS
