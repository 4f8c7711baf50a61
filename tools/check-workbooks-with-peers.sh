#!/usr/bin/env bash
# Checks workbook files with two independent programs: LibreOffice Calc, through its
# "MS Excel 2003 XML" import filter, and Gnumeric's ssconvert. Each file, and the same file
# saved again by our own writer, is opened by both; the sheet names, cell values and
# comments they read are compared with what our reader reads (tools/workbook_dump.cpp).
# Installs Calc and Gnumeric with apt-get when they are missing. Not part of CI.
#
#   tools/check-workbooks-with-peers.sh FILE...
#
# Exit status 0 when every program reads every file as our reader does.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${K57260_PEERS_BUILD:-$root/build/peers}

if (($# == 0)); then
  echo "usage: $0 FILE..." >&2
  exit 2
fi

bash "$root/tools/install-peers.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target workbook_dump -j"$(nproc)" >/dev/null
dump=$build/workbook_dump

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sheets, values and comments of an OpenDocument spreadsheet, as workbook_dump prints
# them (numbers in their shortest form, Booleans as TRUE/FALSE).
ods_dump() {
  python3 - "$1" <<'PYTHON'
import sys, zipfile, xml.etree.ElementTree as ET

NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}
def q(prefix, name): return "{%s}%s" % (NS[prefix], name)

def escaped(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))

def text_of(element):
    parts = [element.text or ""]
    for child in element:
        if child.tag == q("text", "s"):
            parts.append(" " * int(child.get(q("text", "c"), "1")))
        elif child.tag == q("text", "tab"):
            parts.append("\t")
        elif child.tag == q("text", "line-break"):
            parts.append("\n")
        else:
            parts.append(text_of(child))
        parts.append(child.tail or "")
    return "".join(parts)

def paragraphs(element):
    return "\n".join(text_of(p) for p in element.findall("text:p", NS))

def column_letters(column):
    letters = ""
    while column > 0:
        column, rest = divmod(column - 1, 26)
        letters = chr(65 + rest) + letters
    return letters

def number(text):
    value = repr(float(text))
    return value[:-2] if value.endswith(".0") else value

with zipfile.ZipFile(sys.argv[1]) as package:
    content = ET.fromstring(package.read("content.xml"))
for table in content.iter(q("table", "table")):
    name = table.get(q("table", "name"))
    print("sheet\t" + escaped(name))
    row = 0
    for row_element in table.iter(q("table", "table-row")):
        repeat_rows = int(row_element.get(q("table", "number-rows-repeated"), "1"))
        cells = [c for c in row_element
                 if c.tag in (q("table", "table-cell"), q("table", "covered-table-cell"))]
        if not any(c.get(q("office", "value-type")) or len(c) for c in cells):
            row += repeat_rows  # empty rows, often repeated to the end of the sheet
            continue
        for _ in range(repeat_rows):
            row += 1
            column = 0
            for cell in cells:
                repeat = int(cell.get(q("table", "number-columns-repeated"), "1"))
                if not (cell.get(q("office", "value-type")) or len(cell)):
                    column += repeat
                    continue
                for _ in range(repeat):
                    column += 1
                    where = escaped(name) + "\t" + column_letters(column) + str(row)
                    # Formulas are recalculated and spelt each program's way.
                    kind = None if cell.get(q("table", "formula")) else cell.get(q("office", "value-type"))
                    shown = paragraphs(cell)
                    if kind in ("float", "percentage", "currency"):
                        print("cell\t%s\t%s" % (where, number(cell.get(q("office", "value")))))
                    elif kind == "boolean":
                        value = cell.get(q("office", "boolean-value"))
                        print("cell\t%s\t%s" % (where, "TRUE" if value == "true" else "FALSE"))
                    elif kind == "string":
                        print("cell\t%s\t%s" % (where, escaped(shown)))
                    elif kind is None and shown.startswith("#"):
                        print("cell\t%s\t%s" % (where, shown))  # an error value
                    annotation = cell.find("office:annotation", NS)
                    if annotation is not None:
                        print("comment\t%s\t%s" % (where, escaped(paragraphs(annotation))))
PYTHON
}

# What our reader reads, without what only our extension holds (chart sheets) and
# without formulas (the programs recalculate them).
ours() { "$dump" "$1" | grep -v -E $'^(chart|formula)\t' | sort; }

# What each program is known to read otherwise, applied to our reader's lines: Calc
# turns line breaks in comments into spaces; Gnumeric reads no comments, takes the
# Booleans 1 and 0 for numbers and carriage returns for line feeds.
as_calc_reads() { sed -E $'/^comment\t/ s/\\\\n/ /g' | sort; }
as_gnumeric_reads() {
  grep -v $'^comment\t' |
    sed -E $'s/^(cell\t.*\t)TRUE$/\\11/; s/^(cell\t.*\t)FALSE$/\\10/; s/\\\\r/\\\\n/g' | sort
}

calc() {
  local out=$work/calc
  rm -rf "$out" && mkdir -p "$out"
  cp "$1" "$work/input.xml"
  soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
    --infilter="MS Excel 2003 XML" --convert-to ods --outdir "$out" "$work/input.xml" >/dev/null 2>&1
  [[ -f $out/input.ods ]] || { echo "(Calc could not open the file)"; return; }
  ods_dump "$out/input.ods" | sort
}

gnumeric() {
  local out=$work/gnumeric.ods
  rm -f "$out"
  ssconvert --import-type=Gnumeric_Excel:excel_xml --export-type=Gnumeric_OpenCalc:odf \
    "$1" "$out" >/dev/null 2>&1 || true
  [[ -f $out ]] || { echo "(Gnumeric could not open the file)"; return; }
  ods_dump "$out" | sort
}

status=0
check() {
  local file=$1 label=$2
  ours "$file" >"$work/ours.txt" || { echo "FAIL  $label: our reader refuses it"; status=1; return; }
  for peer in calc gnumeric; do
    "$peer" "$file" >"$work/$peer.txt"
    local expected=$work/expected-$peer.txt
    "as_${peer}_reads" <"$work/ours.txt" >"$expected"
    local note=" (comment line breaks as spaces)"
    [[ $peer == gnumeric ]] && note=" (comments, Booleans and carriage returns left aside)"
    if diff -u --label "our reader" --label "$peer" "$expected" "$work/$peer.txt" >"$work/diff.txt"; then
      echo "ok    $label: $peer reads $(grep -c . "$expected") items as our reader does$note"
    else
      echo "DIFF  $label: $peer reads otherwise"
      sed 's/^/      /' "$work/diff.txt"
      status=1
    fi
  done
}

for file in "$@"; do
  check "$file" "$file"
  copy=$work/rewritten.xls
  "$dump" --save "$file" "$copy"
  check "$copy" "$file as saved by our writer"
done
exit $status
