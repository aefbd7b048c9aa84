#!/usr/bin/env bash
# The game's command line as a person types it: each row runs the program headless on
# the demo disc and checks its exit status and a line of what it said.
#
#   command_lines.sh GAME DISC WORKDIR
#
# Rows: status, the stream (out or err), a fixed text that stream must hold, then the
# arguments (after --headless and --disc). A refusal that ends the run is said on
# stderr; the program's own lines (the strings it loads, a session's end) are on stdout.
# DAMAGED in the arguments is a copy of the disc with the language's string tables, a
# HUD font's metrics and the in-game sound banks taken out (xorriso), made once in
# WORKDIR. WORKDIR in a row stands for that folder, where the input scripts and journal
# places of the rows on runs that nothing drives are made.
set -uo pipefail
game=$1 disc=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 2
damaged=$work/damaged.iso
xorriso -indev "$disc" -outdev "$damaged" -rm /RESOURCE/AMERICAN.STR /RESOURCE/ENGLISH.STR \
  /FONTS/HUDLABELFONT.TXT -- -rm_r /SOUND/GAME -- -commit >"$work/xorriso.txt" 2>&1 ||
  { cat "$work/xorriso.txt"; exit 2; }
# Input scripts: no cues; one cue, at field 700 (written "0700": decimal, not octal);
# cues out of field order. Journal places: none in it; a folder for the journal; a file
# that is no journal; an empty journal; two polls of the frame time alone, then a third
# cut inside its record.
printf '# nothing\n' >"$work/no_cues.txt"
printf '0700 pad 0 attach 7\n' >"$work/attach.txt"
printf '0 pad 0 attach 7\n600 pad 0 buttons 0x4000\n60 pad 0 buttons 0\n' >"$work/out_of_order.txt"
mkdir -p "$work"/jnl_{none,text,empty,cut} "$work/jnl_folder/events.jnl"
echo "not a journal" >"$work/jnl_text/events.jnl"
: >"$work/jnl_empty/events.jnl"
printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00%.0s' 1 2 >"$work/jnl_cut/events.jnl"
printf '\x01\x00\x00' >>"$work/jnl_cut/events.jnl"

rows=(
  "0|out|Session of 30 frames|+runsession 30"
  "8|err|The race did not end within 1800 s of race time|+at 0 fastforward 60 +quickrace melbourn 1 threedrivers.txt 1"
  "1|err|Unknown argument 'runsession': a console command starts with '+'|runsession 600"
  "1|err|Unknown command 'runsesion'|+runsesion 600"
  "1|err|usage: runsession FRAMES|+runsession abc"
  "1|err|usage: quickrace TRACK LAPS DRIVERLIST PLAYERSLOT|+quickrace"
  "1|err|runsession: there is no track named 99|+runsession 60 99 3"
  "1|err|usage: region NAME|+region mars"
  "1|err|numcars: 99 is none of 1 to 22|+numcars 99"
  "1|err|autopilot: 'on' is not a whole number|+autopilot on"
  "1|err|source_wad: the disc has no pack archive 'vantra_2002.wad'|+source_wad vantra_2002.wad +runsession 30"
  "1|err|source_dir: the disc has no folder 'nowhere\\'|+region europe +source_dir nowhere\\"
  "1|err|quickrace2: Unknown track 'nowhere'|+source_wad vantra_2001.wad +quickrace2 nowhere fullfield.txt aldana brevik"
  "1|err|singlerace: the driver list missing.txt gives no drivers|+source_wad vantra_2001.wad +singlerace melbourn 1 missing.txt 1 1"
  "2|err|--frame-list: bad frame list item \"a-b\"|--frame-list=a-b +runsession 1"
  "2|err|unknown host option \"--bogus\"|--bogus"
  "2|err|no window can be opened|--window +runsession 1"
  "2|err|--await-input needs a window in virtual time|--await-input=10 +runsession 1"
  "7|err|waited 10 s for a pad button that nothing can press: give --input-script=FILE|+region usa +frontend 1"
  "7|out|Loading strings from Resource\\English.str|+region europe"
  "7|out|Loading strings from Resource\\Japanese.str|+region japan +source_wad vantra_2001.wad +source_dir tracks\\ +numcars 3 +autopilot 1"
  "0|out|Session of 30 frames|+region europe +runsession 30"
  "0|out|Loading strings from Resource\\Japanese.str|+region japan +runsession 30 melbourn 1 player"
  "7|err|the input script \"WORKDIR/no_cues.txt\", which has no cues, the program waited 10 s|--input-script=WORKDIR/no_cues.txt +region usa +frontend 1"
  "7|err|the input script \"WORKDIR/attach.txt\" played to its last cue (field 700), the program waited 10 s|--input-script=WORKDIR/attach.txt +region usa +frontend 1"
  "2|err|out_of_order.txt:3: the cue's field 60 comes before field 600 of line 2: the cues go in field order|--input-script=WORKDIR/out_of_order.txt +runsession 1"
  "2|err|cannot read the input script \"WORKDIR/jnl_none\": Is a directory|--input-script=WORKDIR/jnl_none +region usa +frontend 1"
  "2|err|-batch: there is no input journal \"WORKDIR/jnl_none/events.jnl\"|--journal-dir=WORKDIR/jnl_none -batch +runsession 1"
  "2|err|-batch: the input journal \"WORKDIR/jnl_folder/events.jnl\" cannot be read: Is a directory|--journal-dir=WORKDIR/jnl_folder -batch"
  "2|err|-batch: the file \"WORKDIR/jnl_text/events.jnl\" is not an input journal: byte 0 (poll 1, the frame time) counts 110 events|--journal-dir=WORKDIR/jnl_text -batch"
  "7|err|with no input script and the input journal \"WORKDIR/jnl_empty/events.jnl\" replayed to its end after 0 whole polls, the program waited 10 s|--journal-dir=WORKDIR/jnl_empty -batch +region usa +frontend 1"
  "7|err|The input journal \"WORKDIR/jnl_cut/events.jnl\" is cut short inside poll 3, after 2 whole polls (the last at 0.000 s of game time): the replay ended there (machine field|--journal-dir=WORKDIR/jnl_cut -batch +region usa +frontend 1"
  "0|out|exit status:|--help"
  "0|err|fonts\\hudlabelfont.txt failed to load|--disc=DAMAGED +region europe +runsession 30 melbourn 1 player"
  "0|err|sonra: the sound bank sound/Game/sounda0.vag cannot be read|--disc=DAMAGED +runsession 1 melbourn 1"
)
failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r status stream text line <<<"$row"
  text=${text//WORKDIR/$work} line=${line//WORKDIR/$work}
  read -ra args <<<"${line//DAMAGED/$damaged}"
  # No display, so that a window cannot open whatever the machine has.
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" --headless "--disc=$disc" --max-time=60 "${args[@]}" \
    >"$work/out.txt" 2>"$work/err.txt"
  rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$text" "$work/$stream.txt"; then
    echo "command_lines.sh: '$line' ended with status $rc (expected $status), its stdout and stderr:"
    tail -5 "$work/out.txt"
    tail -5 "$work/err.txt"
    echo "  (expected a line on std$stream holding: $text)"
    failed=1
  fi
done
exit $failed
