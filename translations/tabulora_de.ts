<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>tabulora::EngineTexts</name>
    <message>
        <source>Invalid page number</source>
        <translation>Ungültige Blattnummer</translation>
    </message>
    <message>
        <source>Cannot delete the last sheet</source>
        <translation>Das letzte Tabellenblatt kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Sheet caption invalid or already exist</source>
        <translation>Der Blattname ist ungültig oder schon vergeben</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>Tabelle</translation>
    </message>
    <message>
        <source>Invalid file %s name</source>
        <translation>Ungültiger Dateiname %s</translation>
    </message>
    <message>
        <source>Invalid stream format</source>
        <translation>Ungültiges Dateiformat</translation>
    </message>
    <message>
        <source>Stream has unknown function&apos;s</source>
        <translation>Die Datei enthält unbekannte Funktionen</translation>
    </message>
    <message>
        <source>Invalid cell style</source>
        <translation>Ungültiges Zellformat</translation>
    </message>
    <message>
        <source>TRUE</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>TRUE</translation>
    </message>
    <message>
        <source>FALSE</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>FALSE</translation>
    </message>
    <message>
        <source>#NULL!</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>#NULL!</translation>
    </message>
    <message>
        <source>#DIV/0!</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>#DIV/0!</translation>
    </message>
    <message>
        <source>#VALUE!</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>#VALUE!</translation>
    </message>
    <message>
        <source>#REF!</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>#REF!</translation>
    </message>
    <message>
        <source>#NAME!</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>#NAME!</translation>
    </message>
    <message>
        <source>#NUM!</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>#NUM!</translation>
    </message>
    <message>
        <source>#N/A!</source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation>#N/A!</translation>
    </message>
    <message>
        <source>Error syntax in string expression</source>
        <translation>Syntaxfehler im Ausdruck</translation>
    </message>
    <message>
        <source>Calculation error. Formula cycled indexes present</source>
        <translation>Berechnungsfehler. Die Formeln enthalten einen Zirkelbezug</translation>
    </message>
    <message>
        <source>Error constructing formula. Parsed expression error offset at</source>
        <translation>Fehler beim Aufbau der Formel. Fehler im Ausdruck an Position</translation>
    </message>
    <message>
        <source>Missing tokens</source>
        <translation>Fehlende Bestandteile</translation>
    </message>
    <message>
        <source>Error - symbol &apos;)&apos; expected!</source>
        <translation>Fehler - Zeichen &apos;)&apos; erwartet!</translation>
    </message>
    <message>
        <source>Error - unterminated string!</source>
        <translation>Fehler - Zeichenkette nicht abgeschlossen!</translation>
    </message>
    <message>
        <source>Unknown string expression - %s</source>
        <translation>Unbekannter Ausdruck - %s</translation>
    </message>
    <message>
        <source>Unknown token in expression</source>
        <translation>Unbekanntes Element im Ausdruck</translation>
    </message>
    <message>
        <source>Function need result</source>
        <translation>Die Funktion braucht ein Ergebnis</translation>
    </message>
    <message>
        <source>Error store workbook stream</source>
        <translation>Fehler beim Schreiben der Arbeitsmappe</translation>
    </message>
    <message>
        <source>Unknown function</source>
        <translation>Unbekannte Funktion</translation>
    </message>
    <message>
        <source>Formula not construct</source>
        <translation>Formel kann nicht aufgebaut werden</translation>
    </message>
    <message>
        <source>Invalid name reference: %d</source>
        <translation>Ungültiger Namensbezug: %d</translation>
    </message>
    <message>
        <source>Some modified cells are merged</source>
        <translation>Einige der geänderten Zellen sind verbunden</translation>
    </message>
    <message>
        <source>Cannot change part of merged cells</source>
        <translation>Ein Teil verbundener Zellen kann nicht geändert werden</translation>
    </message>
    <message>
        <source>Cannot change part of an array formula or data table</source>
        <translation>Ein Teil einer Matrixformel oder Datentabelle kann nicht geändert werden</translation>
    </message>
    <message>
        <source>Change cells</source>
        <translation>Zellen ändern</translation>
    </message>
    <message>
        <source>Insert cells</source>
        <translation>Zellen einfügen</translation>
    </message>
    <message>
        <source>Delete cells</source>
        <translation>Zellen löschen</translation>
    </message>
    <message>
        <source>Merge cells</source>
        <translation>Zellen verbinden</translation>
    </message>
    <message>
        <source>Split cells</source>
        <translation>Zellverbund aufheben</translation>
    </message>
    <message>
        <source>Clear cells</source>
        <translation>Zellen leeren</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>Alles leeren</translation>
    </message>
    <message>
        <source>Format cells</source>
        <translation>Zellen formatieren</translation>
    </message>
    <message>
        <source>Sort cells</source>
        <translation>Zellen sortieren</translation>
    </message>
    <message>
        <source>Cut cells</source>
        <translation>Zellen ausschneiden</translation>
    </message>
    <message>
        <source>Paste cells</source>
        <translation>Zellen einfügen</translation>
    </message>
    <message>
        <source> x </source>
        <translatorcomment>A value word that cells, formulas and files share, kept in English like the function names.</translatorcomment>
        <translation> x </translation>
    </message>
    <message>
        <source>%d cells beyond column 256 or row 65536 could not be saved</source>
        <translation>%d Zellen jenseits von Spalte 256 oder Zeile 65536 konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>%d formulas could not be saved</source>
        <translation>%d Formeln konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>%d texts longer than 32767 characters were cut when saved</source>
        <translation>%d Texte mit mehr als 32767 Zeichen wurden beim Speichern gekürzt</translation>
    </message>
    <message>
        <source>Invalid clipboard data format</source>
        <translation>Ungültiges Format der Daten in der Zwischenablage</translation>
    </message>
    <message>
        <source>Cannot paste beyond the last column or row of the sheet</source>
        <translation>Einfügen über die letzte Spalte oder Zeile des Tabellenblatts hinaus ist nicht möglich</translation>
    </message>
    <message>
        <source>The cell is protected and cannot be changed</source>
        <translation>Die Zelle ist geschützt und kann nicht geändert werden</translation>
    </message>
    <message>
        <source>Change size</source>
        <translation>Größe ändern</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Zellen einfügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Zellen löschen</translation>
    </message>
    <message>
        <source>Shift cells right</source>
        <translation>Zellen nach rechts verschieben</translation>
    </message>
    <message>
        <source>Shift cells left</source>
        <translation>Zellen nach links verschieben</translation>
    </message>
    <message>
        <source>Shift cells bottom</source>
        <translation>Zellen nach unten verschieben</translation>
    </message>
    <message>
        <source>Shift cells top</source>
        <translation>Zellen nach oben verschieben</translation>
    </message>
    <message>
        <source>Entire row</source>
        <translation>Ganze Zeile</translation>
    </message>
    <message>
        <source>Entire column</source>
        <translation>Ganze Spalte</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%d cells beyond column 256 or row 65536 were left out</source>
        <translation>%d Zellen jenseits von Spalte 256 oder Zeile 65536 wurden ausgelassen</translation>
    </message>
    <message>
        <source>%d merged areas that overlap others or cover too many cells were left out</source>
        <translation>%d verbundene Bereiche, die andere überlappen oder zu viele Zellen umfassen, wurden ausgelassen</translation>
    </message>
    <message>
        <source>Cannot save %s: %s</source>
        <translation>Speichern von %s nicht möglich: %s</translation>
    </message>
    <message>
        <source>another program replaced the file during the save</source>
        <translation>ein anderes Programm hat die Datei während des Speicherns ersetzt</translation>
        <source>Invalid stream format: %s</source>
        <translation>Ungültiges Dateiformat: %s</translation>
    </message>
    <message>
        <source>Invalid stream format: %s (%s)</source>
        <translation>Ungültiges Dateiformat: %s (%s)</translation>
    </message>
    <message>
        <source>the file is not a compound document (OLE2)</source>
        <translation>die Datei ist kein Verbunddokument (OLE2)</translation>
    </message>
    <message>
        <source>the compound document holds no Workbook stream</source>
        <translation>das Verbunddokument enthält keinen Workbook-Datenstrom</translation>
    </message>
    <message>
        <source>the compound document is damaged</source>
        <translation>das Verbunddokument ist beschädigt</translation>
    </message>
    <message>
        <source>the Workbook stream is empty</source>
        <translation>der Workbook-Datenstrom ist leer</translation>
    </message>
    <message>
        <source>the Workbook stream does not start with a BOF record</source>
        <translation>der Workbook-Datenstrom beginnt nicht mit einem BOF-Datensatz</translation>
    </message>
    <message>
        <source>the workbook is not in the Excel 97-2003 format (BIFF8)</source>
        <translation>die Arbeitsmappe liegt nicht im Format Excel 97-2003 (BIFF8) vor</translation>
    </message>
    <message>
        <source>the workbook is encrypted</source>
        <translation>die Arbeitsmappe ist verschlüsselt</translation>
    </message>
    <message>
        <source>a record runs past the end of the Workbook stream</source>
        <translation>ein Datensatz reicht über das Ende des Workbook-Datenstroms hinaus</translation>
    </message>
    <message>
        <source>%d cells refer to strings missing from the shared string table and were left empty (first: %s)</source>
        <translation>%d Zellen verweisen auf Zeichenketten, die in der Zeichenkettentabelle fehlen, und blieben leer (erste: %s)</translation>
    </message>
    <message>
        <source>%d records are shorter than their fields; the missing bytes were read as zeros (first: %s)</source>
        <translation>%d Datensätze sind kürzer als ihre Felder; die fehlenden Bytes wurden als Nullen gelesen (erster: %s)</translation>
    </message>
    <message>
        <source>%d formulas could not be read; their cells keep the values the file showed (first: %s)</source>
        <translation>%d Formeln konnten nicht gelesen werden; ihre Zellen behalten die Werte, die die Datei zeigte (erste: %s)</translation>
    </message>
</context>
<context>
    <name>tabulora::OpenLink</name>
    <message>
        <source>The desktop could not open %1</source>
        <translation>Die Arbeitsumgebung konnte %1 nicht öffnen</translation>
    </message>
</context>
<context>
    <name>tabulora::TBookPrinter</name>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
</context>
<context>
    <name>tabulora::TEditCommands</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Löschen...</translation>
    </message>
    <message>
        <source>Delete Sheet</source>
        <translation>Tabellenblatt löschen</translation>
    </message>
    <message>
        <source>Cell..</source>
        <translation>Zellen..</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>Col</source>
        <translation>Spalte</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>Tabellenblatt</translation>
    </message>
    <message>
        <source>Height...</source>
        <translation>Höhe...</translation>
    </message>
    <message>
        <source>Auto Height</source>
        <translation>Optimale Höhe</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Einblenden</translation>
    </message>
    <message>
        <source>Width...</source>
        <translation>Breite...</translation>
    </message>
    <message>
        <source>Auto Width</source>
        <translation>Optimale Breite</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Zellen einfügen...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Zellen löschen...</translation>
    </message>
    <message>
        <source>Row height</source>
        <translation>Zeilenhöhe</translation>
    </message>
    <message>
        <source>Column width</source>
        <translation>Spaltenbreite</translation>
    </message>
    <message>
        <source>This sheet contains data. Do you really want to delete it?</source>
        <translation>Dieses Tabellenblatt enthält Daten. Möchten Sie es wirklich löschen?</translation>
    </message>
    <message>
        <source>Rename sheet</source>
        <translation>Tabellenblatt umbenennen</translation>
    </message>
    <message>
        <source>Sheet name:</source>
        <translation>Name des Tabellenblatts:</translation>
    </message>
    <message>
        <source>The last visible sheet cannot be hidden.</source>
        <translation>Das letzte sichtbare Tabellenblatt kann nicht ausgeblendet werden.</translation>
    </message>
</context>
<context>
    <name>tabulora::TErrorReportDialog</name>
    <message>
        <source>An error occurred:

%1

You can send a report about it to the makers of Tabulora by mail.</source>
        <translation>Ein Fehler ist aufgetreten:

%1

Sie können den Entwicklern von Tabulora per E-Mail einen Bericht darüber senden.</translation>
    </message>
    <message>
        <source>Report by mail</source>
        <translation>Per E-Mail melden</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>tabulora::TExcelFrame</name>
    <message>
        <source>%1 uses functions Tabulora cannot calculate (%2): their cells show %3 and are saved unchanged.</source>
        <translation>%1 verwendet Funktionen, die Tabulora nicht berechnen kann (%2): ihre Zellen zeigen %3 und werden unverändert gespeichert.</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>F&amp;ormat</source>
        <translation>F&amp;ormat</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save As..</source>
        <translation>Speichern unter..</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Could not open %1</source>
        <translation>%1 konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Could not open the file
%1

%2</source>
        <translation>Die Datei
%1
konnte nicht geöffnet werden.

%2</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>%1 geöffnet</translation>
    </message>
    <message>
        <source>The book has been modified.
Do you want to save changes?</source>
        <translation>Die Arbeitsmappe wurde geändert.
Möchten Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Excel files (*.xls);;Any files (*)</source>
        <translation>Excel-Dateien (*.xls);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>Could not save %1</source>
        <translation>%1 konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Could not save the file
%1

%2</source>
        <translation>Die Datei
%1
konnte nicht gespeichert werden.

%2</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>The file
%1
no longer exists. It has been removed from the list of recent files.</source>
        <translation>Die Datei
%1
existiert nicht mehr. Sie wurde aus der Liste der zuletzt geöffneten Dateien entfernt.</translation>
    </message>
</context>
<context>
    <name>tabulora::TFileOperation</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message numerus="yes">
        <source>and %n more file(s)</source>
        <translation>
            <numerusform>und %n weitere Datei</numerusform>
            <numerusform>und %n weitere Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>Move these files to the trash?

%1</source>
        <translation>Diese Dateien in den Papierkorb verschieben?

%1</translation>
    </message>
    <message>
        <source>The file
%1
already exists. Do you want to replace it?</source>
        <translation>Die Datei
%1
existiert bereits. Möchten Sie sie ersetzen?</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>the file is already in this folder</source>
        <translation>die Datei liegt bereits in diesem Ordner</translation>
    </message>
    <message>
        <source>copied, but the original could not be removed</source>
        <translation>kopiert, aber das Original konnte nicht entfernt werden</translation>
    </message>
    <message>
        <source>Some files could not be processed:

%1</source>
        <translation>Einige Dateien konnten nicht bearbeitet werden:

%1</translation>
    </message>
    <message>
        <source>there is no trash folder for it</source>
        <translation>es gibt keinen Papierkorb dafür</translation>
    </message>
</context>
<context>
    <name>tabulora::TFormattingToolbar</name>
    <message>
        <source>Formating</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgrad</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Strikeout</source>
        <translation>Durchgestrichen</translation>
    </message>
    <message>
        <source>Align Left</source>
        <translation>Linksbündig</translation>
    </message>
    <message>
        <source>Align Center</source>
        <translation>Zentriert</translation>
    </message>
    <message>
        <source>Align Right</source>
        <translation>Rechtsbündig</translation>
    </message>
    <message>
        <source>Merge and Center</source>
        <translation>Verbinden und zentrieren</translation>
    </message>
    <message>
        <source>Split cells</source>
        <translation>Zellverbund aufheben</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>Schriftfarbe</translation>
    </message>
    <message>
        <source>Background color</source>
        <translation>Füllfarbe</translation>
    </message>
</context>
<context>
    <name>tabulora::TFormulaBar</name>
    <message>
        <source>Formula bar</source>
        <translation>Bearbeitungsleiste</translation>
    </message>
    <message>
        <source>F(x) </source>
        <translation>F(x) </translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Eingeben</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>tabulora::TMainForm</name>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>File Copy</source>
        <translation>Datei kopieren</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>File Move</source>
        <translation>Datei verschieben</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>File Delete</source>
        <translation>Datei löschen</translation>
    </message>
    <message>
        <source>Write us...</source>
        <translation>Schreiben Sie uns...</translation>
    </message>
    <message>
        <source>Web Site...</source>
        <translation>Webseite...</translation>
    </message>
    <message>
        <source>Tabulora opens one file at a time. These arguments were not opened:
%1</source>
        <translation>Tabulora öffnet eine Datei auf einmal. Diese Argumente wurden nicht geöffnet:
%1</translation>
    </message>
    <message>
        <source>Only .xls files can be opened: %1 is an Excel 2007 (.xlsx) workbook.</source>
        <translation>Nur .xls-Dateien können geöffnet werden: %1 ist eine Excel-2007-Arbeitsmappe (.xlsx).</translation>
    </message>
    <message>
        <source>Select one or more files in the folder tree first.</source>
        <translation>Wählen Sie zuerst eine oder mehrere Dateien in der Ordneransicht aus.</translation>
    </message>
</context>
<context>
    <name>tabulora::TPrintCommands</name>
    <message>
        <source>Preview</source>
        <translation>Seitenansicht</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Export as PDF...</source>
        <translation>Als PDF exportieren...</translation>
    </message>
    <message>
        <source>The pages could not be printed on %1.</source>
        <translation>Die Seiten konnten nicht auf %1 gedruckt werden.</translation>
    </message>
    <message>
        <source>There is no printer on this computer.
Do you want to save the book as a PDF file instead?</source>
        <translation>Auf diesem Computer ist kein Drucker eingerichtet.
Möchten Sie die Arbeitsmappe stattdessen als PDF-Datei speichern?</translation>
    </message>
    <message>
        <source>The book could not be printed on %1.</source>
        <translation>Die Arbeitsmappe konnte nicht auf %1 gedruckt werden.</translation>
    </message>
    <message>
        <source>Sent %1 to %2</source>
        <translation>%1 an %2 gesendet</translation>
    </message>
    <message>
        <source>Could not write the file
%1

%2</source>
        <translation>Die Datei
%1
konnte nicht geschrieben werden.

%2</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>There is nothing to print: the visible sheets of the book are empty.</source>
        <translation>Es gibt nichts zu drucken: Die sichtbaren Tabellenblätter der Arbeitsmappe sind leer.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Page %1 of %2...</source>
        <translation>Seite %1 von %2...</translation>
    </message>
    <message>
        <source>Export as PDF</source>
        <translation>Als PDF exportieren</translation>
    </message>
    <message>
        <source>PDF files (*.pdf);;Any files (*)</source>
        <translation>PDF-Dateien (*.pdf);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Book</source>
        <translation>Mappe</translation>
    </message>
</context>
<context>
    <name>tabulora::TSheetListForm</name>
    <message>
        <source>Sheets</source>
        <translation>Tabellenblätter</translation>
    </message>
</context>
<context>
    <name>tabulora::TSumSortCommands</name>
    <message>
        <source>AutoSum</source>
        <translation>AutoSumme</translation>
    </message>
    <message>
        <source>Sum</source>
        <translation>Summe</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Sort Ascending</source>
        <translation>Aufsteigend sortieren</translation>
    </message>
    <message>
        <source>Sort Descending</source>
        <translation>Absteigend sortieren</translation>
    </message>
    <message>
        <source>AutoSum puts its result below the selection, and the selection reaches the last row of the sheet.</source>
        <translation>AutoSumme setzt das Ergebnis unter die Auswahl, und die Auswahl reicht bis zur letzten Zeile des Blatts.</translation>
    </message>
</context>
<context>
    <name>tabulora::TUniAboutDlg</name>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Version  %1</source>
        <translation>Version  %1</translation>
    </message>
    <message>
        <source>Home:</source>
        <translation>Startseite:</translation>
    </message>
    <message>
        <source>Contact us any time</source>
        <translation>Schreiben Sie uns jederzeit</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Do you have an  excellent idea for the product?</source>
        <translation>Haben Sie eine  hervorragende Idee für das Produkt?</translation>
    </message>
    <message>
        <source>Want any feature to be added?</source>
        <translation>Wünschen Sie sich eine neue Funktion?</translation>
    </message>
    <message>
        <source>Need a friendly advice?</source>
        <translation>Brauchen Sie einen freundlichen Rat?</translation>
    </message>
</context>
<context>
    <name>tabulora::TcmExcelDialog</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
</TS>
