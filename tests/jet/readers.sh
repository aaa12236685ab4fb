#!/bin/sh
# Files the engine writes, read by independent readers (mdbtools and the npm
# package mdb-reader), must show exactly what `jetdb dump` shows.
# usage: readers.sh JETDB JET_FILL WORKDIR
set -u
jetdb=$1
fill=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
deps=$(cd "$here/../../tools/deps" && pwd)
tab=$(printf '\t')

if ! command -v mdb-export >/dev/null 2>&1; then echo "SKIP: mdbtools is not installed"; exit 77; fi
if ! command -v node >/dev/null 2>&1 || [ ! -d "$deps/node_modules/mdb-reader" ]; then
  echo "SKIP: node or mdb-reader (tools/deps) is not installed"; exit 77
fi

rm -rf "$work" && mkdir -p "$work" || exit 1
status=0
fail() { echo "FAIL: $*"; status=1; }

# Our dump with nulls as mdb-export prints them (an empty field), without the header.
dump_as_mdbtools() {
  "$jetdb" dump "$1" "$2" | tail -n +2 | awk -F'\t' 'BEGIN { OFS = "\t" } { for (i = 1; i <= NF; i++) if ($i == "\\N") $i = ""; print }'
}

check() {
  file=$1
  what=$2
  ours=$("$jetdb" tables "$file") || { fail "$what: jetdb tables"; return; }
  theirs=$(mdb-tables -1 "$file")
  [ "$ours" = "$theirs" ] || fail "$what: mdb-tables lists '$theirs', jetdb '$ours'"
  node_tables=$(node "$here/mdb_reader_dump.mjs" "$deps" "$file") || fail "$what: mdb-reader cannot list tables"
  [ "$ours" = "$node_tables" ] || fail "$what: mdb-reader lists '$node_tables', jetdb '$ours'"
  for table in $ours; do
    "$jetdb" dump "$file" "$table" > "$work/ours.tsv" || { fail "$what: jetdb dump $table"; continue; }
    node "$here/mdb_reader_dump.mjs" "$deps" "$file" "$table" > "$work/node.tsv" || fail "$what: mdb-reader $table"
    cmp -s "$work/ours.tsv" "$work/node.tsv" || { fail "$what: mdb-reader differs on $table"; diff "$work/ours.tsv" "$work/node.tsv" | head -5; }
    dump_as_mdbtools "$file" "$table" > "$work/ours-mdbtools.tsv"
    mdb-export -H -Q -e -d "$tab" "$file" "$table" > "$work/mdbtools.tsv" || fail "$what: mdb-export $table"
    cmp -s "$work/ours-mdbtools.tsv" "$work/mdbtools.tsv" || { fail "$what: mdb-export differs on $table"; diff "$work/ours-mdbtools.tsv" "$work/mdbtools.tsv" | head -5; }
    columns=$("$jetdb" schema "$file" "$table" | grep -v '^index ' | cut -f1 | tr '\n' ' ')
    schema=$(mdb-schema -T "$table" "$file" 2>/dev/null)
    for c in $columns; do
      echo "$schema" | grep -q "\[$c\]" || fail "$what: mdb-schema lacks column $c of $table"
    done
  done
  echo "ok: $what ($(( $(wc -l < "$work/ours.tsv") - 1 )) rows)"
}

db="$work/Favorites.mdb"
"$jetdb" create-favorites "$db" || fail "create-favorites"
check "$db" "new database"

for name in "Big.Buck.Bunny.2008.1080p" "Sintel 2010 (720p)" "tears_of_steel-4k"; do
  "$jetdb" insert "$db" sc "Name=$name" "Size=1.2 GB" "Hash=0123456789abcdef0123456789abcdef01234567" > /dev/null || fail "insert $name"
done
for name in "流浪地球" "让子弹飞 蓝光版" "三体 第一季 第01集"; do
  "$jetdb" insert "$db" sc "Name=$name" "Size=850 MB" "Hash=FEDCBA9876543210FEDCBA9876543210FEDCBA98" > /dev/null || fail "insert $name"
done
check "$db" "ASCII and Chinese names"

# The mark a commit sets in the header while it writes pages in place (left set
# by a crash, until the next writer opens the file) must not stop other readers.
marked="$work/Marked.mdb"
cp "$db" "$marked" && printf 'VxCm' | dd of="$marked" bs=1 seek=1792 conv=notrunc 2>/dev/null || fail "marking a copy"
check "$marked" "commit mark set"

"$jetdb" delete "$db" sc 2 || fail "delete 2"
"$jetdb" delete "$db" sc 5 || fail "delete 5"
check "$db" "after deletes"

big="$work/Big.mdb"
"$jetdb" create-favorites "$big" || fail "create-favorites"
"$fill" "$big" 3000 || fail "filling 3000 rows"
for id in 7 1500 2999; do "$jetdb" delete "$big" sc $id || fail "delete $id"; done
check "$big" "3000 rows, several data pages, split index pages"

# Rows added after deletes go into the room the deleted rows left: their pages
# are packed again, with the kept rows moved and the deleted slots empty.
for id in $(seq 100 3 220); do "$jetdb" delete "$big" sc $id || fail "delete $id"; done
"$fill" "$big" 80 || fail "filling 80 rows more"
check "$big" "rows added into the room of deleted ones"

exit $status
