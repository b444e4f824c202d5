#!/usr/bin/env bash
# Rebuilds the authored levels with the level authoring tool, then the level list.
# Usage: scripts/make-levels.sh [path/to/lexirun]
set -euo pipefail
cd "$(dirname "$0")/.."
LX="${1:-build/lexirun}"

level() { # name word question picture cols rows difficulty extra-letters runners...
  local name=$1 word=$2 question=$3 picture=$4 cols=$5 rows=$6 diff=$7 extra=$8
  shift 8
  local runners=()
  for r in "$@"; do runners+=(-r "$r"); done
  "$LX" author --new -o "LevelPrefabs/$name" -w "$word" -q "$question" -p "$picture" \
    --size "$cols" "$rows" --spacing 1.5 1.5 -d "$diff" --random-letters "$extra" --seed 7 "${runners[@]}"
}

level Level1  CAT     "Which pet says meow?"                          "emoji:🐱" 5 6  3 0 player enemy
level Level2  BOOK    "What do you read?"                             "emoji:📖" 5 6  3 0 player enemy
level Level3  CAFÉ    "What do you drink in the morning?"             "emoji:☕" 6 6  3 2 player enemy
level Level4  DOG     "Which pet barks?"                              "emoji:🐶" 6 6  3 2 player enemy
level Level5  FISH    "What swims in the sea?"                        "emoji:🐟" 6 7  3 3 player enemy
level Level6  APPLE   "Which red fruit grows on trees?"               "emoji:🍎" 7 7  3 3 player enemy rival2
level Level7  HOUSE   "Where do you live?"                            "emoji:🏠" 7 8  3 4 player enemy rival2
level Level8  TRAIN   "What runs on rails?"                           "emoji:🚆" 8 8  3 4 player enemy rival2
level Level9  STAR    "What twinkles in the night sky?"               "emoji:⭐" 8 8  4 4 player enemy rival2 rival3
level Level10 FROG    "Which green animal jumps and croaks?"          "emoji:🐸" 8 9  4 5 player enemy rival2 rival3
level Level11 CAKE    "What do you eat on your birthday?"             "emoji:🎂" 9 9  4 5 player enemy rival2 rival3
level Level12 PIZZA   "Which round dish has cheese on top?"           "emoji:🍕" 9 9  4 6 player enemy rival2
level Level13 ROCKET  "What flies to the moon?"                       "emoji:🚀" 10 9 4 6 player enemy rival2
level Level14 PENGUIN "Which bird swims but cannot fly?"              "emoji:🐧" 10 10 4 6 player enemy
level Level15 RAINBOW "What shines in the sky after the rain?"        "emoji:🌈" 10 10 4 7 player enemy rival2

python3 - <<'PY'
import json
levels = [f"Level{i}" for i in range(1, 16)]
# Past the last level play loops from level 6 on (a cycle of levels 6..14).
json.dump({"type": "LevelsData", "loopLevel": 5, "levels": levels}, open("assets/data/LevelsData.json", "w"), indent=2, ensure_ascii=False)
open("assets/data/LevelsData.json", "a").write("\n")
PY
echo "levels written"
