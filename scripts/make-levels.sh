#!/usr/bin/env bash
# Rebuilds the authored levels with the level authoring tool, then the level list.
# Usage: scripts/make-levels.sh [path/to/lexirun]
set -euo pipefail
cd "$(dirname "$0")/.."
LX="${1:-build/lexirun}"

level() { # name word question picture cols rows spacing difficulty extra-letters runners...
  local name=$1 word=$2 question=$3 picture=$4 cols=$5 rows=$6 space=$7 diff=$8 extra=$9
  shift 9
  local runners=()
  for r in "$@"; do runners+=(-r "$r"); done
  "$LX" author --new -o "LevelPrefabs/$name" -w "$word" -q "$question" -p "$picture" \
    --size "$cols" "$rows" --spacing "$space" "$space" -d "$diff" --random-letters "$extra" --seed 7 "${runners[@]}"
}

# The curve: one rival and short words first, then a second rival (three runners: knock-outs start),
# then longer words, then a third rival, and at the end words of five to seven letters whose pool holds
# the answer's letters once among a few fillers (difficulty 1), which the rivals' random pick-ups
# complete soonest; the shorter the word, the more fillers, so its rounds stay over ten seconds.
#     name    word      question                                         picture  cols rows space diff extra runners
level Level1  CAT      "Which pet says meow?"                            "emoji:🐱" 5 8 2.5 2 12 player enemy
level Level2  SUN      "What shines in the sky by day?"                  "emoji:🌞" 6 6 2.3 2 12 player enemy
level Level3  BOOK     "What do you read?"                               "emoji:📖" 6 7 2.2 2 9  player enemy
level Level4  DOG      "Which pet barks?"                                "emoji:🐶" 6 8 2.4 2 14 player enemy
level Level5  CAFÉ     "What do you drink in the morning?"               "emoji:☕" 6 6 2.0 2 7  player enemy
level Level6  FISH     "What swims in the sea?"                          "emoji:🐟" 6 7 2.0 2 8  player enemy
level Level7  APPLE    "Which red fruit grows on trees?"                 "emoji:🍎" 7 7 1.5 2 8  player enemy rival2
level Level8  HOUSE    "Where do you live?"                              "emoji:🏠" 7 7 1.5 2 9  player enemy rival2
level Level9  TRAIN    "What runs on rails?"                             "emoji:🚆" 7 8 1.5 2 9  player enemy rival2
level Level10 FROG     "Which green animal jumps and croaks?"            "emoji:🐸" 8 8 1.75 2 15 player enemy rival2
level Level11 CAKE     "What do you eat on your birthday?"               "emoji:🎂" 8 8 1.5 2 12 player enemy rival2
level Level12 PENGUIN  "Which bird swims but cannot fly?"                "emoji:🐧" 9 10 1.5 3 6  player enemy rival2
level Level13 SNOWMAN  "Who has a carrot for a nose in winter?"          "emoji:⛄" 9 10 1.5 3 6  player enemy rival2
level Level14 BALLOON  "What floats away when you let go of its string?" "emoji:🎈" 9 10 1.5 3 5  player enemy rival2
level Level15 UMBRELLA "What keeps you dry in the rain?"                 "emoji:🌂" 9 10 1.5 3 5  player enemy rival2
level Level16 STAR     "What twinkles in the night sky?"                 "emoji:⭐" 9 8 1.6 2 14 player enemy rival2 rival3
level Level17 RAINBOW  "What shines in the sky after the rain?"          "emoji:🌈" 10 9 1.5 3 5  player enemy rival2 rival3
level Level18 OCTOPUS  "Which sea animal has eight arms?"                "emoji:🐙" 10 9 1.5 3 5  player enemy rival2 rival3
level Level19 JALAPEÑO "Which hot pepper comes from Mexico?"             "emoji:🌶" 10 9 1.5 3 3  player enemy rival2 rival3
level Level20 PIZZA    "Which round dish has cheese on top?"             "emoji:🍕" 9 9 1.5 2 11 player enemy rival2 rival3
level Level21 LEMON    "Which yellow fruit tastes sour?"                 "emoji:🍋" 9 9 1.5 2 11 player enemy rival2 rival3
level Level22 ROCKET   "What flies to the moon?"                         "emoji:🚀" 9 9 1.5 2 10 player enemy rival2 rival3
level Level23 TIGER    "Which big cat has stripes?"                      "emoji:🐯" 10 9 1.5 1 6  player enemy rival2 rival3
level Level24 ROBOT    "Which machine walks and talks like a person?"    "emoji:🤖" 10 9 1.5 1 6  player enemy rival2 rival3
level Level25 PIANO    "Which instrument has black and white keys?"      "emoji:🎹" 10 9 1.5 1 5  player enemy rival2 rival3
level Level26 CRÊPE    "Which thin pancake comes from France?"           "emoji:🥞" 10 9 1.5 1 5  player enemy rival2 rival3
level Level27 CASTLE   "Where does a king live?"                         "emoji:🏰" 10 9 1.5 1 4  player enemy rival2 rival3
level Level28 GUITAR   "Which instrument has six strings?"               "emoji:🎸" 10 9 1.5 1 4  player enemy rival2 rival3
level Level29 CAMERA   "What takes photos?"                              "emoji:📷" 10 9 1.5 1 3  player enemy rival2 rival3
level Level30 TENNIS   "Which sport uses a racket and a yellow ball?"    "emoji:🎾" 10 9 1.5 1 3  player enemy rival2 rival3
level Level31 PIÑATA   "What do children break open at a party?"         "emoji:🪅" 10 9 1.5 1 3  player enemy rival2 rival3
level Level32 VOLCANO  "Which mountain spits fire and lava?"             "emoji:🌋" 10 9 1.5 1 3  player enemy rival2 rival3

python3 - <<'PY'
import json
levels = [f"Level{i}" for i in range(1, 33)]
# Past the last level play loops from level 17 on (the levels with three rivals).
json.dump({"type": "LevelsData", "loopLevel": 16, "levels": levels}, open("assets/data/LevelsData.json", "w"), indent=2, ensure_ascii=False)
open("assets/data/LevelsData.json", "a").write("\n")
PY
echo "levels written"
