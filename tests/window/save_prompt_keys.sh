# The save prompt answered from the keyboard in a real window, with the
# player's defaults: "はい" is lit as the prompt opens; Left then Enter
# saves, and a short notice "保存しました" shows at the window's top right
# once the file is there; on the next prompt Right then Enter goes on
# without saving, and no notice shows.
source "$(dirname "$0")/common.bash" "$@"
source "$(dirname "$0")/own_content.bash"

write_script snr_01.sx '$01' '#0,0' '一つ目の場面;' '!'
write_script snr_02.sx '$02' '#0,1' '二つ目の場面;' '!'
write_script snr_03.sx '$03' '#0,1' '三つ目の場面;' '!'
reference hozon.lc save.png
SAVE="$GAME/data/mpgo00.onp"

key() {
  xdotool key "$1"
  sleep 0.3
}
# The notice's panel: parchment at its top right, inside its gold frame.
notice_shown() {
  shot_client "$WORK/notice.png"
  [ "$(pixel "$WORK/notice.png" 630 10)" = "233 221 187" ]
}
# From a story page to the save screen: the page's click, the wipe, the
# prompt with "はい" lit before any key; the pointer then rests off the
# answers (keys go to the window under it: there is no window manager).
to_save_prompt() {
  convert "bmp:$GAME/lc/vl_bk0$2.lc" -crop 640x352+0+0 +repage "$WORK/scene.png"
  until_true 'screen_is "$WORK/scene.png" 0 0 640 352' 15 || fail "no story page ($1)"
  sleep 0.5
  click_client 400 420
  until_true 'screen_is "$WORK/save.png" 0 0 640 195' 10 || fail "no save screen ($1)"
  move_client 400 400
  until_true 'shot_client "$WORK/now.png"; gt "$(colour_fraction "$WORK/now.png" 20 200 38 26 "#FF0000")" 0.3' 5 ||
    fail "'はい' is not lit as the prompt opens ($1)"
}

start_display 1024x768
start_at_title
click_client 322 251
to_save_prompt "first" 1
notice_shown && fail "a notice before anything was saved"
key Left
key Return
until_true '[ -f "$SAVE" ]' 5 || fail "Left, Enter wrote no save"
[ "$(stat -c %s "$SAVE")" = 92 ] || fail "the save is not 92 bytes"
until_true notice_shown 3 || fail "no notice after the save"
note "Left, Enter: saved, notice shown"

until_true '! notice_shown' 5 || fail "the notice stays"
rm -f "$SAVE"
to_save_prompt "second" 2
key Right
key Return
# The prompt is left for the next scene without a save.
until_true '! screen_is "$WORK/save.png" 0 0 640 195' 10 || fail "Right, Enter did not answer"
sleep 1
[ -f "$SAVE" ] && fail "Right, Enter wrote a save"
notice_shown && fail "a notice though nothing was saved"
note "Right, Enter: not saved, no notice"
note "ok"
