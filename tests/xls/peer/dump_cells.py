"""Writes what an independent reader sees in a workbook as tab-separated lines
for the reader tests: the sheets and every value cell.

  dump_cells.py <file.xls | oracle.json | oracle.json.gz> <output.tsv>

An .xls file is read with xlrd; an oracle file is taken as it stands. Lines:
  D <datemode>
  S <index> <name as UTF-8 hex> <visibility>
  C <sheet index> <row> <col> <type> <value> <formula 0/1>
  M <sheet index> <first row> <last row + 1> <first col> <last col + 1>
  H <sheet index> col|row <index>          (a hidden column or row)
with type text (value: UTF-8 hex), number or date (repr of the float),
bool (0/1), error (the code).
"""
import gzip
import json
import sys


def hexed(text):
    return text.encode("utf-8").hex()


def from_oracle(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8") as f:
        oracle = json.load(f)
    x = oracle.get("xlrd") or {}
    if not x.get("ok"):
        return None
    sheets = []
    for s in x["sheets"]:
        cells = [(c["row"], c["col"], c["type"], c["value"], bool(c.get("formula")))
                 for c in s["cells"]]
        hidden = [("col", i) for info in s.get("colinfo", []) if info.get("hidden")
                  for i in range(info["first"], info["last"] + 1)]
        hidden += [("row", info["row"]) for info in s.get("rowinfo", []) if info.get("hidden")]
        sheets.append((s["name"], s.get("visibility", 0), cells, s.get("merged", []), hidden))
    return x.get("datemode", 0), sheets


def from_xls(path):
    import xlrd
    data = open(path, "rb").read()
    book = xlrd.open_workbook(file_contents=data, formatting_info=True,
                              logfile=open("/dev/null", "w"))
    names = {1: "text", 2: "number", 3: "date", 4: "bool", 5: "error", 6: "blank"}
    sheets = []
    for s in book.sheets():
        cells = []
        for r in range(s.nrows):
            for c in range(s.ncols):
                cell = s.cell(r, c)
                if cell.ctype in names:
                    cells.append((r, c, names[cell.ctype], cell.value, False))
        hidden = [("col", i) for i, info in s.colinfo_map.items() if info.hidden]
        hidden += [("row", i) for i, info in s.rowinfo_map.items() if info.hidden]
        sheets.append((s.name, s.visibility, cells, s.merged_cells, hidden))
    return book.datemode, sheets


def main():
    source, output = sys.argv[1], sys.argv[2]
    result = from_xls(source) if source.endswith(".xls") else from_oracle(source)
    if result is None:
        return 2
    datemode, sheets = result
    with open(output, "w", encoding="ascii") as out:
        out.write("D\t%d\n" % datemode)
        for i, (name, visibility, cells, merged, hidden) in enumerate(sheets):
            out.write("S\t%d\t%s\t%d\n" % (i, hexed(name), visibility))
            for row, col, kind, value, formula in cells:
                if kind == "text":
                    value = hexed(value)
                elif kind in ("number", "date"):
                    value = repr(float(value))
                elif kind == "bool":
                    value = "1" if value else "0"
                elif kind == "error":
                    value = str(int(value))
                else:
                    value = ""
                out.write("C\t%d\t%d\t%d\t%s\t%s\t%d\n" % (i, row, col, kind, value, formula))
            for r1, r2, c1, c2 in merged:
                out.write("M\t%d\t%d\t%d\t%d\t%d\n" % (i, r1, r2, c1, c2))
            for kind, index in hidden:
                out.write("H\t%d\t%s\t%d\n" % (i, kind, index))
    return 0


if __name__ == "__main__":
    sys.exit(main())
