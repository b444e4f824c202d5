#!/usr/bin/env bash
# Rebuilds the authored levels with the level authoring tool, then the level list.
# Usage: scripts/make-levels.sh [path/to/lexirun]
set -euo pipefail
cd "$(dirname "$0")/.."
LX="${1:-build/lexirun}"

level() { # name word question picture cols rows spacing difficulty extra-letters shape decoys runners...
  local name=$1 word=$2 question=$3 picture=$4 cols=$5 rows=$6 space=$7 diff=$8 extra=$9
  local shape=${10} decoys=${11}
  shift 11
  local runners=()
  for r in "$@"; do runners+=(-r "$r"); done
  "$LX" author --new -o "LevelPrefabs/$name" -w "$word" -q "$question" -p "$picture" \
    --size "$cols" "$rows" --spacing "$space" "$space" -d "$diff" --random-letters "$extra" \
    --shape "$shape" --decoys "$decoys" --seed 7 "${runners[@]}"
}

# The curve rises by blocks of eight levels, and the rivals set it: their number, their pace (a share
# of the player's running speed, after the colon) and their style (random: a random walk; needed:
# straight for the letters its board needs; hunter: as needed, but first after any runner carrying two
# or more cubes nearby). Levels 1-8: one slow rival that walks at random. 9-16: two, and now and then a
# very slow one that knows what it needs. 17-24: three, one of which needs or hunts on every other
# level, and fast random ones on the long words. 25-32: three, faster, with a needing or hunting
# rival on every level. Faster rivals also end the slow rounds sooner. Word lengths are mixed within
# each block, and the field changes shape (rect, holes, patches, lanes) from level to level; decoys
# are fillers that look like the word's letters (G for C, Q for O, F for E...). Most long words get
# the word once plus a few fillers (diff 1), so a long word does not make a long round.
#     name    word     question                                    picture  cols rows space diff extra shape decoys runners
level Level1  CAT     "Which pet says meow?"                       emoji:🐱 5 8 2.5 2 12 rect    0 player enemy:0.22
level Level2  SUN     "What shines in the sky by day?"             emoji:🌞 6 6 2.2 2 10 holes   0 player enemy:0.35
level Level3  FISH    "Which pet swims in a bowl?"                 emoji:🐟 6 7 2.0 2 8  rect    0 player enemy:0.35
level Level4  DOG     "Which pet barks?"                           emoji:🐶 6 8 2.0 2 12 lanes   0 player enemy:0.4
level Level5  MILK    "What white drink comes from cows?"          emoji:🥛 7 7 1.8 2 8  patches 0 player enemy:0.42
level Level6  BOOK    "What has pages you read?"                   emoji:📖 6 7 2.0 2 8  holes   1 player enemy:0.47
level Level7  APPLE   "Which red fruit grows on trees?"            emoji:🍎 7 7 1.6 2 8  rect    1 player enemy:0.47
level Level8  EGG     "What does a hen lay?"                       emoji:🥚 7 8 1.8 2 12 lanes   1 player enemy:0.47
level Level9  HOUSE   "Where do you live?"                         emoji:🏠 7 8 1.6 2 9  patches 1 player enemy:0.62 rival2:0.6
level Level10 FROG    "Which green animal croaks?"                 emoji:🐸 8 8 1.6 2 12 holes   2 player enemy:0.56 rival2:0.56
level Level11 TRAIN   "What runs on rails?"                        emoji:🚆 8 8 1.5 2 5  lanes   1 player enemy:0.62 rival2:0.57
level Level12 CAKE    "What do you eat on your birthday?"          emoji:🎂 8 8 1.6 2 10 rect    2 player enemy:0.27:needed rival2:0.52
level Level13 PENGUIN "Which bird swims but cannot fly?"           emoji:🐧 9 9 1.5 1 7  holes   2 player enemy:0.66 rival2:0.66
level Level14 STAR    "What twinkles in the night sky?"            emoji:⭐ 8 8 1.6 2 12 patches 2 player enemy:0.65 rival2:0.6
level Level15 BALLOON "What floats away on a string?"              emoji:🎈 9 9 1.5 1 7  lanes   2 player enemy:0.31:needed rival2:0.55
level Level16 LEMON   "Which yellow fruit tastes sour?"            emoji:🍋 8 9 1.5 2 9  rect    2 player enemy:0.57 rival2:0.57
level Level17 ROCKET  "What flies to the moon?"                    emoji:🚀 9 9 1.5 1 8  holes   2 player enemy:0.74 rival2:0.72 rival3:0.72
level Level18 PIZZA   "Which round dish has cheese on top?"        emoji:🍕 9 9 1.5 2 9  patches 2 player enemy:0.72 rival2:0.68 rival3:0.68
level Level19 CARROT  "Which orange vegetable do rabbits love?"    emoji:🥕 9 9 1.5 2 8  lanes   3 player enemy:0.31:needed rival2:0.59 rival3:0.54
level Level20 SNOWMAN "Who has a carrot for a nose?"               emoji:⛄ 10 9 1.5 1 7 rect    2 player enemy:0.76 rival2:0.72 rival3:0.72
level Level21 TIGER   "Which big cat has stripes?"                 emoji:🐯 9 9 1.5 2 8  holes   3 player enemy:0.55:hunter rival2:0.59 rival3:0.54
level Level22 OCTOPUS "Which sea animal has eight arms?"           emoji:🐙 10 9 1.5 1 7 patches 2 player enemy:0.88 rival2:0.84 rival3:0.82
level Level23 ROBOT   "Which machine talks like a person?"         emoji:🤖 9 9 1.5 2 8  lanes   3 player enemy:0.36:needed rival2:0.59 rival3:0.59
level Level24 RAINBOW "What has seven colours after the rain?"     emoji:🌈 10 9 1.5 1 7 rect    3 player enemy:0.86 rival2:0.82 rival3:0.8
level Level25 PIANO   "Which instrument has black and white keys?" emoji:🎹 9 9 1.5 1 8  holes   3 player enemy:0.42:needed rival2:0.72 rival3:0.67
level Level26 UMBRELLA "What keeps you dry in the rain?"           emoji:🌂 10 9 1.5 1 6 patches 3 player enemy:0.46:needed rival2:0.8 rival3:0.76
level Level27 CASTLE  "Which building has towers and a moat?"      emoji:🏰 9 9 1.5 1 8  lanes   3 player enemy:0.55:hunter rival2:0.78 rival3:0.74
level Level28 GUITAR  "Which instrument has six strings?"          emoji:🎸 10 9 1.5 1 8 rect    3 player enemy:0.46:needed rival2:0.72 rival3:0.72
level Level29 PANCAKE "What flat breakfast do you stack with syrup?" emoji:🥞 10 9 1.5 1 6 holes 3 player enemy:0.44:needed rival2:0.8 rival3:0.8
level Level30 CAMERA  "What takes photos?"                         emoji:📷 9 9 1.5 1 8  patches 3 player enemy:0.43:needed rival2:0.72 rival3:0.72
level Level31 PIÑATA  "What do children hit until sweets fall out?" emoji:🪅 10 9 1.5 1 8 lanes 3 player enemy:0.55:hunter rival2:0.78 rival3:0.74
level Level32 VOLCANO "Which mountain spits fire and lava?"        emoji:🌋 10 9 1.5 2 4 rect    3 player enemy:0.45:needed rival2:0.72 rival3:0.67

python3 - <<'PY'
import json
levels = [f"Level{i}" for i in range(1, 33)]
# Past the last level play loops from level 17 on (the levels with three rivals).
json.dump({"type": "LevelsData", "loopLevel": 16, "levels": levels}, open("assets/data/LevelsData.json", "w"), indent=2, ensure_ascii=False)
open("assets/data/LevelsData.json", "a").write("\n")
PY
echo "levels written"
