#!/bin/sh
# Makes every picture of the main window (and the prompt box, the loading
# page and the small buttons) as GIF files: assets/pictures/<name>.gif at
# 100 %, and the same pictures drawn at 150 % and 200 % in pictures/150/ and
# pictures/200/ (every shape and text drawn at the larger size, not
# stretched), for screens of higher DPI. The GIFs are committed, so the build
# needs no ImageMagick; run this after changing the look.
#
# Needs: ImageMagick 6 (Debian `imagemagick`) and a CJK font (`fonts-wqy-microhei`).
# usage: assets/make-pictures.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
IM=${IM:-/usr/bin/convert}   # the real ImageMagick, not a stand-in earlier on PATH
FONT=${FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
[ -x "$IM" ] || { echo "ImageMagick convert not found at $IM" >&2; exit 1; }
[ -f "$FONT" ] || { echo "CJK font not found at $FONT" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Palette: a deep navy header, a light page, one blue accent.
HEAD_TOP='#22324f'; HEAD_BOTTOM='#15203a'
PAGE='#f4f6fa'; SIDE='#e6ebf3'; LINE='#d3dae6'
ACCENT='#2d8cf0'; ACCENT_DARK='#1f6fc4'; ACCENT_LIGHT='#d9e9fc'
INK='#2b3445'; MUTED='#8a94a6'; GREY_BTN='#c9ced8'

# Coordinates below are the 100 % ones; S is the scale in percent.
# v N: a length or position at S (rounded half up, as the program scales).
v() { if [ "$1" -lt 0 ]; then echo $((-((-$1 * S + 50) / 100))); else echo $((($1 * S + 50) / 100)); fi; }
# e N: the last pixel of a run whose last pixel at 100 % is N.
e() { echo $(((($1 + 1) * S + 50) / 100 - 1)); }
# sz W H: a size at S.  at X Y: an -annotate offset at S.
sz() { echo "$(v "$1")x$(v "$2")"; }
at() {
  x=$(v "$1"); y=$(v "$2")
  case $x in -*) ;; *) x="+$x" ;; esac
  case $y in -*) ;; *) y="+$y" ;; esac
  echo "$x$y"
}
# Drawing primitives at S, for -draw.
rect() { echo "rectangle $(v "$1"),$(v "$2") $(e "$3"),$(e "$4")"; }
rrect() { echo "roundrectangle $(v "$1"),$(v "$2") $(e "$3"),$(e "$4") $(v "$5"),$(v "$5")"; }
line() { echo "line $(v "$1"),$(v "$2") $(v "$3"),$(v "$4")"; }
circle() { echo "circle $(v "$1"),$(v "$2") $(v "$3"),$(v "$4")"; }
points() {
  out=""
  while [ $# -ge 2 ]; do out="$out $(v "$1"),$(v "$2")"; shift 2; done
  echo "$out"
}

# gif <png> <name>: the final GIF, with a small palette and no metadata.
gif() { "$IM" "$1" -strip -dither None -colors 128 "$out/$2.gif"; }

# crop <src> <w> <h> <x> <y> <dst>, all at 100 %.
crop() { "$IM" "$1" -crop "$(sz "$2" "$3")+$(v "$4")+$(v "$5")" +repage "$6"; }

draw_all() {
# --- main window background (700 x 455) -------------------------------------
"$IM" -size "$(sz 700 55)" "gradient:$HEAD_TOP-$HEAD_BOTTOM" \
  \( -size "$(sz 700 374)" "xc:$PAGE" \) \( -size "$(sz 700 26)" "gradient:$HEAD_BOTTOM-#0f1830" \) -append +repage \
  -crop "$(sz 700 455)+0+0" +repage "$work/main_plain.png"
# The header's right end stays plain: the version label is drawn there.
"$IM" "$work/main_plain.png" -fill "$ACCENT" -draw "$(rect 0 54 699 54)" \
  -font "$FONT" -pointsize "$(v 12)" -fill '#7fb6f5' -annotate "$(at 12 447)" 'Vexo云播放影音盒' \
  -fill "$MUTED" -gravity northeast -annotate "$(at 12 434)" '云端点播 · 磁力搜索 · 电视直播' \
  "$work/main.png"
gif "$work/main.png" main_window

# --- window buttons (32 x 23): minimise and close ----------------------------
for state in normal hover; do
  crop "$work/main.png" 32 23 601 0 "$work/min_base.png"
  crop "$work/main.png" 32 23 665 0 "$work/close_base.png"
  if [ $state = hover ]; then min_fill='#ffffff33'; close_fill='#e81123'; else min_fill='none'; close_fill='none'; fi
  "$IM" "$work/min_base.png" -fill "$min_fill" -draw "$(rect 0 0 31 22)" \
    -stroke '#e8eef8' -strokewidth "$(v 2)" -draw "$(line 11 12 21 12)" "$work/min_$state.png"
  "$IM" "$work/close_base.png" -fill "$close_fill" -draw "$(rect 0 0 31 22)" \
    -stroke '#e8eef8' -strokewidth "$(v 2)" -draw "$(line 11 6 21 16)" -draw "$(line 21 6 11 16)" \
    "$work/close_$state.png"
  gif "$work/min_$state.png" "min_$state"
  gif "$work/close_$state.png" "close_$state"
done

# --- top page buttons, on the header -----------------------------------------
# top <name> <caption> <width> <x>: normal (on the header), hover (lit),
# disabled (the current page: a light tab joined to the page below).
top() {
  crop "$work/main.png" "$3" 40 "$4" 15 "$work/top_base.png"
  w1=$(($3 - 1))
  "$IM" "$work/top_base.png" -font "$FONT" -pointsize "$(v 16)" -fill '#c8d3e6' -gravity center \
    -annotate "$(at 0 2)" "$2" "$work/$1_normal.png"
  "$IM" "$work/top_base.png" -fill '#ffffff26' -draw "$(rrect 2 4 $(($3 - 3)) 39 6)" \
    -fill "$ACCENT" -draw "$(rect 12 36 $(($3 - 13)) 39)" \
    -font "$FONT" -pointsize "$(v 16)" -fill white -gravity center -annotate "$(at 0 2)" "$2" "$work/$1_hover.png"
  "$IM" "$work/top_base.png" -fill "$PAGE" -draw "$(rrect 1 4 $((w1 - 1)) 48 7)" \
    -fill "$ACCENT" -draw "$(rect 8 4 $((w1 - 8)) 6)" \
    -font "$FONT" -pointsize "$(v 16)" -fill "$ACCENT_DARK" -gravity center -annotate "$(at 0 3)" "$2" \
    "$work/$1_disabled.png"
  for s in normal hover disabled; do gif "$work/$1_$s.png" "$1_$s"; done
}
top my_movies '我的影片' 160 16
top movie_search '影片搜索' 120 177
top live_tv '电视直播' 120 298
top now_playing '正在播放' 120 419

# --- page backgrounds (697 x 373; the search page 698 x 374) -----------------
# The left column lies behind the five side buttons of the first page.
side_column() {
  "$IM" "$1" -fill "$SIDE" -draw "$(rect 0 0 174 372)" -fill "$LINE" -draw "$(rect 174 0 174 372)" \
    -font "$FONT" -pointsize "$(v 12)" -fill "$MUTED" -gravity south -annotate "$(at -261 14)" '云端影音 随心播放' \
    -gravity northwest -fill "$ACCENT" -draw "$(circle 87 280 87 252)" -fill "$SIDE" -draw "$(circle 87 280 87 259)" \
    -fill "$ACCENT" -draw "polygon $(points 80 268 80 292 99 280)" "$2"
}
"$IM" -size "$(sz 697 373)" "xc:$PAGE" "$work/page.png"
side_column "$work/page.png" "$work/page_side.png"

# Home: the link box, the play "button" drawn under its transparent label, the notice frame.
"$IM" "$work/page_side.png" \
  -fill white -stroke "$LINE" -draw "$(rrect 194 16 597 53 4)" -stroke none \
  -fill "$ACCENT" -draw "$(rrect 599 18 681 51 5)" \
  -font "$FONT" -pointsize "$(v 16)" -fill white -annotate "$(at 622 41)" '云 播' \
  -fill "$INK" -pointsize "$(v 12)" -annotate "$(at 196 66)" '公告' \
  -fill "$LINE" -draw "$(rect 174 69 696 69)" "$work/home.png"
gif "$work/home.png" page_home

# Login: captions beside the account boxes, a card behind them.
"$IM" "$work/page_side.png" \
  -fill white -stroke "$LINE" -draw "$(rrect 180 20 520 330 8)" -stroke none \
  -font "$FONT" -pointsize "$(v 18)" -fill "$INK" -annotate "$(at 250 56)" '登录百度账号' \
  -pointsize "$(v 14)" -fill "$INK" -annotate "$(at 200 99)" '账号' -annotate "$(at 200 146)" '密码' \
  -fill "$ACCENT" -draw "$(rect 250 64 448 65)" \
  -fill "$MUTED" -pointsize "$(v 12)" -annotate "$(at 540 99)" '使用百度云账号' \
  -annotate "$(at 540 117)" '登录后即可离线下载' -annotate "$(at 540 135)" '和云端播放影片' "$work/login.png"
gif "$work/login.png" page_login

# The three list pages share one picture: a header strip above the list.
"$IM" "$work/page_side.png" \
  -fill white -draw "$(rect 175 0 696 30)" -fill "$LINE" -draw "$(rect 175 30 696 30)" \
  -fill "$ACCENT" -draw "$(rect 175 0 178 30)" \
  -font "$FONT" -pointsize "$(v 12)" -fill "$MUTED" -annotate "$(at 188 20)" '右键点击列表项可查看更多操作' \
  "$work/lists.png"
gif "$work/lists.png" page_lists

# Search: search box frame, a hint row, the advert column on the right.
"$IM" -size "$(sz 698 374)" "xc:$PAGE" \
  -fill white -stroke "$LINE" -draw "$(rrect 26 17 429 52 4)" -stroke none \
  -font "$FONT" -pointsize "$(v 13)" -fill "$INK" -annotate "$(at 28 80)" '搜索结果' \
  -fill "$MUTED" -pointsize "$(v 12)" -annotate "$(at 100 80)" '右键点击结果：加入百度云 / 破解迅雷 / 加入收藏 / 复制地址' \
  -fill "$LINE" -draw "$(rect 0 92 535 92)" -fill "$SIDE" -draw "$(rect 536 0 697 373)" \
  "$work/search.png"
gif "$work/search.png" page_search

# --- side buttons (174 x 39), drawn on the side column -----------------------
side() {
  crop "$work/page_side.png" 174 39 0 "$3" "$work/side_base.png"
  "$IM" "$work/side_base.png" -fill "$LINE" -draw "$(rect 12 38 161 38)" \
    -fill "$MUTED" -draw "$(circle 24 19 24 23)" \
    -font "$FONT" -pointsize "$(v 15)" -fill "$INK" -gravity west -annotate "$(at 40 0)" "$2" "$work/$1_normal.png"
  "$IM" "$work/side_base.png" -fill "$ACCENT_LIGHT" -draw "$(rect 0 0 173 38)" \
    -fill "$ACCENT" -draw "$(circle 24 19 24 23)" \
    -font "$FONT" -pointsize "$(v 15)" -fill "$ACCENT_DARK" -gravity west -annotate "$(at 40 0)" "$2" "$work/$1_hover.png"
  "$IM" "$work/side_base.png" -fill "$ACCENT" -draw "$(rect 0 0 173 38)" \
    -fill white -draw "$(rect 0 0 3 38)" -draw "$(circle 24 19 24 23)" \
    -font "$FONT" -pointsize "$(v 15)" -fill white -gravity west -annotate "$(at 40 0)" "$2" "$work/$1_disabled.png"
  for s in normal hover disabled; do gif "$work/$1_$s.png" "$1_$s"; done
}
side cloud_player '云在线播放器' 0
side baidu_login '登录百度账号' 40
side play_history '百度云播放记录' 80
side downloading '正在下载文件' 120
side favorites '我的收藏' 160

# --- action buttons: normal and mouse-over ------------------------------------
# action <name> <caption> <w> <h> <fill> <hover fill> <pointsize>
# An eighth argument is the width that shows: a button whose parent ends before
# the button does is drawn inside the part that shows, page colour beyond.
action() {
  shown=${8:-$3}
  text_at=$(at $(((shown - $3) / 2)) 0)
  "$IM" -size "$(sz "$3" "$4")" "xc:$PAGE" -fill "$5" -draw "$(rrect 0 0 $((shown - 1)) $(($4 - 1)) 5)" \
    -font "$FONT" -pointsize "$(v "$7")" -fill white -gravity center -annotate "$text_at" "$2" "$work/$1_normal.png"
  "$IM" -size "$(sz "$3" "$4")" "xc:$PAGE" -fill "$6" -draw "$(rrect 0 0 $((shown - 1)) $(($4 - 1)) 5)" \
    -fill '#ffffff40' -draw "$(rrect 1 1 $((shown - 2)) $(($4 / 2)) 4)" \
    -font "$FONT" -pointsize "$(v "$7")" -fill white -gravity center -annotate "$text_at" "$2" "$work/$1_hover.png"
  gif "$work/$1_normal.png" "$1_normal"
  gif "$work/$1_hover.png" "$1_hover"
}
action search '搜 索' 82 34 "$ACCENT" "$ACCENT_DARK" 16
action login '登 录' 98 40 "$ACCENT" "$ACCENT_DARK" 16
# 注册百度BN (at 150 in a 245-wide panel) shows 95 of its 98 columns.
action register '注 册' 98 40 '#3fb27f' '#2e9467' 16 95
action submit '提 交' 82 30 "$ACCENT" "$ACCENT_DARK" 14
action load_more '加载更多' 80 28 '#7a8699' '#5d6878' 13

# --- small pictures -----------------------------------------------------------
# The close cross shared by the live-TV and now-playing close buttons (14 x 16),
# on the header, where both buttons lie on the same band.
crop "$work/main.png" 14 16 399 17 "$work/x_base.png"
"$IM" "$work/x_base.png" -stroke '#c8d3e6' -strokewidth "$(v 2)" -draw "$(line 3 4 10 11)" -draw "$(line 10 4 3 11)" \
  "$work/close_small_normal.png"
"$IM" "$work/x_base.png" -fill '#e81123' -draw "$(circle 7 8 7 1)" -stroke white -strokewidth "$(v 2)" \
  -draw "$(line 4 5 10 11)" -draw "$(line 10 5 4 11)" "$work/close_small_hover.png"
gif "$work/close_small_normal.png" close_small_normal
gif "$work/close_small_hover.png" close_small_hover

# The tick box "remember account" (67 x 16): off and on, each with a mouse-over look.
for state in off on; do
  for look in normal hover; do
    if [ $look = hover ]; then edge="$ACCENT"; tick="$ACCENT_DARK"; else edge='#9aa4b5'; tick="$ACCENT"; fi
    if [ $state = on ]; then
      set -- -fill "$tick" -draw "$(rrect 1 1 14 14 2)" -stroke white -strokewidth "$(v 2)" \
        -draw "polyline $(points 4 8 7 11 12 4)"
    else
      set -- -fill white -stroke "$edge" -draw "$(rrect 1 1 14 14 2)"
    fi
    "$IM" -size "$(sz 67 16)" 'xc:white' "$@" -stroke none -font "$FONT" -pointsize "$(v 12)" \
      -fill "$INK" -annotate "$(at 19 12)" '记住账号' "$work/remember_${state}_$look.png"
    gif "$work/remember_${state}_$look.png" "remember_${state}_$look"
  done
done

# The prompt box icon (30 x 30): an "i" in a blue disc.
"$IM" -size "$(sz 30 30)" "xc:white" -fill "$ACCENT" -draw "$(circle 15 15 15 1)" \
  -fill white -draw "$(circle 15 8 15 6)" -draw "$(rrect 13 12 17 23 1)" "$work/prompt.png"
gif "$work/prompt.png" prompt_icon

# The loading picture of the now-playing page (700 x 376).
# The spinner's bright third as short lines: ImageMagick closes arcs and polylines with a chord.
spinner=$(awk -v s="$S" 'BEGIN { k = s / 100; for (a = -90; a < 30; a += 5) { r = a * 3.14159265 / 180; t = (a + 5) * 3.14159265 / 180;
  printf "line %.1f,%.1f %.1f,%.1f ", k * (350 + 32 * cos(r)), k * (160 + 32 * sin(r)), k * (350 + 32 * cos(t)), k * (160 + 32 * sin(t)) } }')
"$IM" -size "$(sz 700 376)" "xc:#10182b" -fill none -stroke '#2a3a5c' -strokewidth "$(v 6)" -draw "$(circle 350 160 350 128)" \
  -stroke "$ACCENT" -strokewidth "$(v 6)" -draw "$spinner" -stroke none \
  -font "$FONT" -pointsize "$(v 18)" -fill '#dfe7f5' -gravity center -annotate "$(at 0 50)" '影片正在加载，请稍候……' \
  -pointsize "$(v 12)" -fill "$MUTED" -annotate "$(at 0 80)" '首次播放需要缓冲，视网络情况约需数秒' "$work/loading.png"
gif "$work/loading.png" loading
}

# Every scale in its folder; the 100 % pictures directly in pictures/.
rc="// Made by make-pictures.sh: every picture of the main window at each scale, carried as raw data."
for S in 100 150 200; do
  if [ $S = 100 ]; then sub=""; suffix=""; else sub="$S/"; suffix="_$S"; fi
  out="$here/pictures/$sub"
  out=${out%/}
  mkdir -p "$out"
  draw_all
  # Every picture is distinct: two equal files would mean a role lost its look.
  dups=$(cd "$out" && md5sum ./*.gif | awk '{print $1}' | sort | uniq -d)
  [ -z "$dups" ] || { echo "pictures at $S % are not all distinct" >&2; exit 1; }
  echo "made $(ls "$out"/*.gif | wc -l) pictures at $S % in $out"
  for f in "$out"/*.gif; do
    n=$(basename "$f" .gif)
    rc="$rc
$(echo "$n" | tr a-z A-Z)$suffix RCDATA \"pictures/$sub$n.gif\""
  done
done

# The resource script that carries every picture in the program, by name.
printf '%s\n' "$rc" >"$here/pictures.rc"

# --- the programs' icon ----------------------------------------------------
# A white cloud with a blue play sign on a navy rounded square, drawn at every
# size the shell asks for (not scaled from one bitmap). Coordinates are on a
# 256-pixel square; K scales them to the size drawn.
icon_sizes="16 20 24 32 40 48 64 256"
# p X Y: a point on the 256 square at the size drawn.
p() { awk -v n="$N" -v x="$1" -v y="$2" 'BEGIN { printf "%.2f,%.2f", x * n / 256, y * n / 256 }'; }
# r R: a radius on the 256 square at the size drawn.
r() { awk -v n="$N" -v l="$1" 'BEGIN { printf "%.2f", l * n / 256 }'; }
frames=""
for N in $icon_sizes; do
  "$IM" -size "${N}x$N" xc:none \
    -fill "$HEAD_TOP" -draw "roundrectangle $(p 8 8) $(p 247 247) $(r 52),$(r 52)" \
    -fill "$ACCENT" -draw "rectangle $(p 44 214) $(p 211 222)" \
    -fill white -draw "circle $(p 98 138) $(p 98 96)" -draw "circle $(p 150 114) $(p 150 58)" \
    -draw "circle $(p 190 148) $(p 190 112)" -draw "roundrectangle $(p 56 130) $(p 226 184) $(r 26),$(r 26)" \
    -fill "$ACCENT" -draw "polygon $(p 122 110) $(p 122 170) $(p 172 140)" \
    -strip "PNG32:$work/icon_$N.png"
  frames="$frames $work/icon_$N.png"
done
# shellcheck disable=SC2086
"$IM" $frames "$here/vexo.ico"
echo "made the icon at $icon_sizes pixels in $here/vexo.ico"
