# Converts a workbook with ssconvert to Gnumeric's own XML and writes one
# line per cell: sheet name, row, column, value type (empty for a formula)
# and content, separated by tabs (tabs and line breaks in the content as
# \t and \n).
import gzip, subprocess, sys, tempfile, os
import xml.etree.ElementTree as ET

source, output = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as folder:
    target = os.path.join(folder, 'book.gnumeric')
    subprocess.run(['ssconvert', source, target], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    data = open(target, 'rb').read()
try:
    data = gzip.decompress(data)
except OSError:
    pass
ns = {'gnm': 'http://www.gnumeric.org/v10.dtd'}
root = ET.fromstring(data)
with open(output, 'w', encoding='utf-8') as out:
    for sheet in root.findall('gnm:Sheets/gnm:Sheet', ns):
        name = sheet.find('gnm:Name', ns).text
        for cell in sheet.findall('gnm:Cells/gnm:Cell', ns):
            content = (cell.text or '').replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')
            out.write('\t'.join([name, cell.get('Row'), cell.get('Col'),
                                 cell.get('ValueType', ''), content]) + '\n')
