#!/bin/sh
# Writes the manual page lexirun.6 from the game's own --help text, so the two never disagree.
# Usage: scripts/make-manpage.sh LEXIRUN_BINARY OUT
set -eu
bin="$1"
out="$2"
version="$("$bin" --version | sed 's/^lexirun //')"
help="$("$bin" --help)"
tmp="$out.tmp"
{
  printf '.TH LEXIRUN 6 "" "lexirun %s" "Games"\n' "$version"
  echo '.SH NAME'
  # The help's first line, "Lexirun: <what it is>".
  printf '%s\n' "$help" | sed -n '1s/^[^:]*: */lexirun \\- /p'
  echo '.SH SYNOPSIS'
  echo '.B lexirun'
  printf '%s\n' '[\fIOPTIONS\fR]'
  echo '.br'
  echo '.B lexirun'
  printf '%s\n' '\fICOMMAND\fR [\fIOPTIONS\fR]'
  echo '.SH DESCRIPTION'
  echo 'A portrait 3D word game.'
  echo 'Each level asks a question, shown as text and a picture, whose answer is a word.'
  echo 'Your runner and computer rivals pick up letter cubes and unload them at their own answer boards;'
  echo 'the first complete board ends the round.'
  echo 'Drag anywhere to run; tap the lower part of the screen to start a round.'
  echo '.SH OPTIONS'
  # Option lines start with two spaces and a dash; a description too long for its column comes on
  # the next line, indented further. Type hints keep their first word ("INT:INT" reads INT).
  printf '%s\n' "$help" | awk '
    function esc(t) { gsub(/\\/, "\\e", t); gsub(/-/, "\\-", t); return t }
    function flush() {
      if (name == "") return
      n = split(name, w, " ")
      printf ".TP\n.B %s", esc(w[1])
      for (i = 2; i <= n; ++i) { sub(/:.*/, "", w[i]); printf " \\fI%s\\fR", esc(w[i]) }
      printf "\n%s\n", esc(desc)
      name = ""; desc = ""
    }
    /^Options:/ { on = 1; next }
    !on { next }
    /^  -/ {
      flush()
      line = substr($0, 3)
      if (match(line, /  +/)) { name = substr(line, 1, RSTART - 1); desc = substr(line, RSTART + RLENGTH) }
      else { name = line; desc = "" }
      next
    }
    /^   +[^ ]/ { t = $0; sub(/^ +/, "", t); desc = (desc == "" ? t : desc " " t); next }
    END { flush() }'
  cat <<'ROFF'
.SH COMMANDS
.TP
.B author
create or update a level file
.TP
.B check
find every problem of a content root
.TP
.B sim
play many rounds headless and report how the levels play
.TP
.B soak
play rounds with reloads and check that nothing piles up
.TP
.B version
print the version
.PP
\fBlexirun\fR \fICOMMAND\fR \fB\-\-help\fR lists a command's options.
.SH FILES
.TP
.I ~/.local/share/lexirun/save.json
the level reached (\fB$XDG_DATA_HOME/lexirun\fR when that is set; \fB\-\-data\-dir\fR or
\fBLEXIRUN_DATA_DIR\fR choose another folder).
Remove it to start again from the first level.
.TP
.I ~/.local/share/lexirun/analytics.jsonl
one line for the start and the end of every round
.TP
.I ~/.local/share/lexirun/sound.json
volume and mute
.SH EXIT STATUS
0 when the game ran, 1 when it could not run here (SDL could not start, no OpenGL 3.3 or
OpenGL ES 3.0 window could open, a file could not be written), 2 with one line on standard
error for a bad argument, broken content or no usable font.
.SH NOTES
The window needs OpenGL 3.3 (or OpenGL ES 3.0).
ROFF
} >"$tmp"
mv "$tmp" "$out"
