<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutSkinDialog</name>
    <message>
        <source>About This Skin</source>
        <translation>Über diesen Skin</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>Autor:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Contact:</source>
        <translation>Kontakt:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>AppController</name>
    <message>
        <source>Tarvel could not make sense of its settings file
%1

It has put it aside as
%2
so that nothing in it is lost, and starts with its first settings.</source>
        <translation>Tarvel konnte seine Einstellungsdatei
%1
nicht auswerten.

Sie wurde unter dem Namen
%2
beiseitegelegt, damit nichts von ihrem Inhalt verloren geht. Tarvel startet mit den Standardeinstellungen.</translation>
    </message>
    <message>
        <source>Tarvel could not save its settings to
%1

%2.

The file was left as it was, so the changes of this session are not in it. Tarvel tries again at every later save and does not show this message again until it is started anew.</source>
        <translation>Tarvel konnte seine Einstellungen nicht in die Datei
%1
schreiben.

%2.

Die Datei blieb unverändert, die Änderungen dieser Sitzung sind also nicht darin enthalten. Tarvel versucht es bei jedem weiteren Speichern erneut und zeigt diese Meldung erst nach einem Neustart wieder an.</translation>
    </message>
    <message>
        <source>Locked: %1 unlocks</source>
        <translation>Gesperrt: Entsperren mit %1</translation>
    </message>
    <message>
        <source>Locked: this icon&apos;s menu unlocks</source>
        <translation>Gesperrt: Entsperren über das Menü dieses Symbols</translation>
    </message>
    <message>
        <source>Tarvel cannot read the screen&apos;s pixels here (Xwayland): the loupe shows the instrument alone, and Snap to Edges is off.</source>
        <translation>Tarvel kann die Pixel des Bildschirms hier nicht lesen (Xwayland): Die Lupe zeigt nur das Instrument, und „An Kanten einrasten“ ist aus.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>the program&apos;s path holds control characters, which a log-on start entry cannot carry</source>
        <translation>der Pfad des Programms enthält Steuerzeichen, die ein Autostart-Eintrag nicht aufnehmen kann</translation>
    </message>
    <message>
        <source>the entry&apos;s name is not a plain file name</source>
        <translation>der Name des Eintrags ist kein einfacher Dateiname</translation>
    </message>
</context>
<context>
    <name>CommandRunner</name>
    <message>
        <source>Tarvel cannot start itself at log-in: %1.</source>
        <translation>Tarvel kann nicht für den Start bei der Anmeldung eingerichtet werden: %1.</translation>
    </message>
</context>
<context>
    <name>CustomUnitsDialog</name>
    <message>
        <source>%1 is more than a part of the ratio can hold (%2). Use smaller numbers in the same ratio.</source>
        <translation>%1 ist zu groß für einen Teil des Verhältnisses (höchstens %2). Verwenden Sie kleinere Zahlen im selben Verhältnis.</translation>
    </message>
    <message>
        <source>Configure Custom Units</source>
        <translation>Eigene Einheiten einrichten</translation>
    </message>
    <message>
        <source>Calibrate Units</source>
        <translation>Einheiten kalibrieren</translation>
    </message>
    <message>
        <source>Select the Custom Unit to calibrate</source>
        <translation>Wählen Sie die eigene Einheit, die Sie kalibrieren möchten</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Calibrate Unit</source>
        <translation>Einheit kalibrieren</translation>
    </message>
    <message>
        <source>No Decimal Places</source>
        <translation>Keine Nachkommastellen</translation>
    </message>
    <message>
        <source>1 Decimal Place</source>
        <translation>1 Nachkommastelle</translation>
    </message>
    <message>
        <source>2 Decimal Places</source>
        <translation>2 Nachkommastellen</translation>
    </message>
    <message>
        <source>3 Decimal Places</source>
        <translation>3 Nachkommastellen</translation>
    </message>
    <message>
        <source>4 Decimal Places</source>
        <translation>4 Nachkommastellen</translation>
    </message>
    <message>
        <source>Set the current angle to be</source>
        <translation>Aktuellen Winkel festlegen auf</translation>
    </message>
    <message>
        <source>One custom unit equals</source>
        <translation>Eine eigene Einheit entspricht</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>custom units</source>
        <translation>eigene Einheiten</translation>
    </message>
    <message>
        <source>degrees divided by</source>
        <translation>Grad geteilt durch</translation>
    </message>
    <message>
        <source>Give the unit a name: it stands in the Units menu and after the reading.</source>
        <translation>Geben Sie der Einheit einen Namen: Er erscheint im Menü „Einheiten“ und hinter dem Messwert.</translation>
    </message>
    <message>
        <source>With the present angle as %1 units, one unit would be %2 degrees, more than a custom unit can hold. Use a larger number of units.</source>
        <translation>Wenn der aktuelle Winkel %1 Einheiten beträgt, wäre eine Einheit %2 Grad groß, mehr, als eine eigene Einheit fassen kann. Verwenden Sie eine größere Anzahl von Einheiten.</translation>
    </message>
    <message>
        <source>You have no custom units to calibrate!</source>
        <translation>Sie haben keine eigenen Einheiten, die Sie kalibrieren könnten!</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>the file there could not be read (it may be damaged, larger than 16 MB or not a plain file)</source>
        <translation>die dortige Datei konnte nicht gelesen werden (sie ist möglicherweise beschädigt, größer als 16 MB oder keine gewöhnliche Datei)</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>TARVEL QUICK START

Tarvel is a protractor that floats over everything on your
screen. Put its pivot, the centre of the round base, on the
corner of the angle you want to measure, turn the two slides
onto its two sides, and read the angle from slide A to slide B
(clockwise) in the box on the base.

Move the instrument
  Drag the round base. Or use the arrow keys.

Turn a slide
  Drag the slide by any point of it. The point you hold stays
  under the pointer, so the slide turns and grows as you move.

Type an angle
  Type a number and press Enter: slide B moves so that the
  reading shows that value.
  Type +10 and Enter to add 10, -10 and Enter to subtract 10.
  Escape throws a half-typed value away.

Copy the reading
  Ctrl+C puts the reading on the clipboard.

More
  Right-click the instrument for the menu: units, skins,
  options and this help. Press Q to quit.
</source>
        <translation>TARVEL – SCHNELLSTART

Tarvel ist ein Winkelmesser, der über allem auf Ihrem
Bildschirm schwebt. Setzen Sie seinen Drehpunkt, die Mitte der
runden Grundscheibe, auf den Scheitel des Winkels, den Sie
messen möchten, drehen Sie die beiden Schenkel des Instruments
auf die beiden Schenkel des Winkels und lesen Sie den Winkel
von Schenkel A zu Schenkel B (im Uhrzeigersinn) im Anzeigefeld
auf der Grundscheibe ab.

Instrument verschieben
  Ziehen Sie an der runden Grundscheibe. Oder benutzen Sie die
  Pfeiltasten.

Schenkel drehen
  Ziehen Sie den Schenkel an einer beliebigen Stelle. Der
  Punkt, den Sie festhalten, bleibt unter dem Mauszeiger; so
  dreht sich der Schenkel und wird länger oder kürzer, während
  Sie die Maus bewegen.

Winkel eintippen
  Tippen Sie eine Zahl ein und drücken Sie die Eingabetaste:
  Schenkel B dreht sich so, dass die Anzeige diesen Wert
  zeigt.
  Mit +10 und der Eingabetaste addieren Sie 10, mit -10 und
  der Eingabetaste ziehen Sie 10 ab.
  Esc verwirft einen halb eingetippten Wert.

Messwert kopieren
  Ctrl+C legt den Messwert in die Zwischenablage.

Mehr
  Ein Rechtsklick auf das Instrument öffnet das Menü:
  Einheiten, Skins, Optionen und diese Hilfe. Mit Q beenden
  Sie Tarvel.
</translation>
    </message>
    <message>
        <source>TARVEL INSTRUCTIONS

WHAT IT IS
Tarvel measures angles on the screen: in drawings, photos,
plots and CAD views. The instrument floats over every other
window; only the instrument itself takes the mouse, the rest
of the desktop stays usable. The angle shown is the angle from
slide A to slide B, clockwise on the screen, in [0, 360), less
the zero point, in the unit you choose.

THE MOUSE
Drag the base        moves the whole instrument.
  Shift              keeps it on the eight compass and
                     diagonal lines through where it started.
  Alt                keeps it on lines along slide A and at
                     45-degree steps from it.
  Ctrl               the same for slide B.
Drag a slide         turns and extends it: the point you hold
                     stays under the pointer.
  Alt                only turns it (the length stays).
  Shift              only lengthens or shortens it.
Drag a colour bar    turns its slide, never changes its length.
Sticky Angles        while you drag, a slide settles on a
                     multiple of 45 degrees when its end comes
                     within a few pixels of one. Hold Ctrl to
                     pass through.
Link Angles          dragging one slide turns the other with it,
                     so the angle between them stays.
Super+drag a slide   (with Snap to Edges on) lays the slide on
                     the straight edge on the screen that it
                     comes within 5 degrees of: a line or the
                     border of an area that runs from the pivot,
                     a thin line at its middle. Put the pivot on
                     the corner first. Without a clear edge the
                     slide follows the pointer; move past the
                     edge or let go of Super to leave it. If
                     your window manager moves windows with
                     Super+drag, free that key for Tarvel.
Buttons on the skin  step the instrument; hold one to repeat.
                     Shift, Alt or Ctrl at the press makes
                     steps of 10. The pointer moves with the
                     button. Hover a button to see what it does.
The cursor tells what a press would do: an open hand to drag,
a turning hand when the drag only turns, arrows when it only
extends or keeps to lines, a link when slides are linked.

THE LOUPE
While you drag the base, a slide or a colour bar, and while
the step buttons or keys move or turn the instrument, a round
loupe beside the point you are placing (the pivot, or the
slide&apos;s point) shows the pixels around it 8 times larger,
with the instrument&apos;s own lines on them and a grid between
the pixels; the small square in its middle is the point&apos;s own
pixel. It keeps clear of the pointer, flips to the other side
at the edge of a screen, and lets every click through. It goes
when you let go, or a moment after the last step. &quot;Show Loupe&quot;
in Options (or M) switches it on or off; in Tarvel.ini,
LoupeZoom (2 to 16) sets how much it magnifies and LoupeSize
(64 to 480) how many pixels it measures across.

THE KEYBOARD
Arrow keys           move the instrument 1 pixel (Ctrl: 10).
Shift+arrow          lengthens slide A when the arrow points
                     along it, shortens it when the arrow points
                     against it (Ctrl: by 10).
Shift+Alt+arrow      the same for slide B.
Shift+&lt; and Shift+&gt;  (the comma and full-stop keys) turn slide
                     A one degree counter-clockwise or clockwise
                     (Ctrl: 10). With Alt: slide B. Where the
                     keyboard has a key of its own for &lt; and &gt;,
                     that key turns the slide too.
F and L              turn slide A to the next or the previous
                     multiple of 45 degrees. With Alt: slide B.
I                    swaps the angles of the two slides.
C and K              change the colour of slide A&apos;s or slide B&apos;s
                     colour bar.
S                    switches Sticky Angles on or off.
A                    switches Link Angles on or off.
E                    switches Snap to Edges on or off.
M                    switches the loupe on or off.
R                    reloads the skin from its files.
N                    starts another Tarvel.
H                    hides Tarvel in the system tray.
Q                    quits (your settings are saved).
G                    shows or hides the related angles.
P                    locks the instrument (see LOCKING).
F1                   opens this help.
Ctrl+C               copies what the read-out shows.
Ctrl+V               takes a whole number of degrees from the
                     clipboard as the new reading.

TYPED VALUES
Type a number and press Enter: slide B moves so that the
reading becomes that number, in the selected unit. Slide A
stays. Escape, a click on the instrument, a menu command or
turning to another window throws a half-typed value away.
  +n  adds n to the angle          -n  subtracts n
  *n  multiplies the angle by n    /n  divides it by n
      (* and / scale the angle from slide A to slide B;
      /0 puts slide B onto slide A)
An operator always starts a new entry. Backspace edits the
entry, or the reading on show. Only &quot;.&quot; is a decimal point.

THE SYSTEM TRAY
The tray icon shows the reading in its tip, with its related
angles (see below). Click it for the
menu; double-click it to bring back a hidden instrument. When
the desktop has no tray, closing hides nothing: Tarvel ends,
saving its settings.

THE MENU (right-click the instrument, its menu button, or the
tray icon)
Units                the unit of the reading. &quot;Calibrate Units&quot;
                     names and calibrates your own units; &quot;Set
                     Zero Angle&quot; makes the present angle read 0,
                     and measures from it.
Skins                the look of the instrument. &quot;Skin Quality&quot;:
                     Low (fastest), Normal, High (smooth slides),
                     High with Smooth Edges (edges blended with
                     the desktop behind). &quot;About This Skin&quot; names
                     its maker; &quot;Get More Skins&quot; opens the
                     maker&apos;s page.
Options              Stay On Top; Thin Color Bars (thin or thick
                     bars along the slides); Show Tooltips; Run at
                     StartUp (starts Tarvel in the tray when you
                     log in); Hide Splash Screen; Center On Screen
                     (back to the middle with the first angles);
                     Snap to Edges (Super+drag, as above); Show
                     Loupe; Show Related Angles; Lock Instrument;
                     Help; Visit Website.
Sticky Angles, Link Angles, Swap Angles: as above.
Copy                 puts the reading, its supplement,
                     complement or reflex angle, or the angle
                     of slide A or B on the clipboard.
Exit                 quits, saving the settings.
Show                 brings back the hidden instrument.

RELATED ANGLES
The tray tip, and the read-out&apos;s tip when the pointer rests
on it, show what comes with the reading: the supplement
(180 less the reading, up to a straight angle), the
complement (90 less the reading, up to a right angle), the
reflex angle (360 less the reading), and where each slide
points from the screen&apos;s horizontal, clockwise like the
reading; all in the selected unit. &quot;Show Related Angles&quot; (G)
switches them off.

LOCKING
&quot;Lock Instrument&quot; (P) keeps the instrument on the screen and
live, but every click and scroll goes to the window under it:
work in your drawing program with the instrument over it.
Ctrl+Alt+Shift+U, typed in any window, locks and unlocks; so
does &quot;Lock Instrument&quot; in the tray icon&apos;s menu. The key
&quot;LockShortcut&quot; in Tarvel.ini sets another combination (with
Ctrl, Alt or Super), or none when empty. Tarvel only locks
when the shortcut or a tray icon can unlock it again.

UNITS
Built in: degrees, radians, revolutions, grads, mils (6400 to
the turn), minutes and seconds. Custom units are yours: give
them a name, a number of decimals and a ratio, or calibrate
one from the present angle (&quot;this angle is N units&quot;).

SKINS
A skin is an INI file and a picture in a folder of its own in
the &quot;skins&quot; folder beside the program; the menu lists every
skin there, also ones you add while Tarvel runs.

SETTINGS
Tarvel keeps its options, the instrument&apos;s place, angles and
lengths, and your units in Tarvel.ini, and saves them when it
ends.
</source>
        <translation>TARVEL – ANLEITUNG

WAS TARVEL IST
Tarvel misst Winkel auf dem Bildschirm: in Zeichnungen, Fotos,
Diagrammen und CAD-Ansichten. Das Instrument schwebt über
allen anderen Fenstern; nur das Instrument selbst nimmt die
Maus an, der Rest der Arbeitsfläche bleibt benutzbar.
Angezeigt wird der Winkel von Schenkel A zu Schenkel B, im
Uhrzeigersinn auf dem Bildschirm, im Bereich [0, 360),
abzüglich des Nullpunkts, in der Einheit, die Sie wählen.

DIE MAUS
Grundscheibe ziehen  verschiebt das ganze Instrument.
  Shift              hält es auf den acht Richtungen
                     (waagerecht, senkrecht und diagonal)
                     durch den Ausgangspunkt.
  Alt                hält es auf Linien entlang Schenkel A und
                     in 45-Grad-Schritten dazu.
  Ctrl               ebenso für Schenkel B.
Schenkel ziehen      dreht ihn und ändert seine Länge: Der
                     Punkt, den Sie festhalten, bleibt unter
                     dem Mauszeiger.
  Alt                dreht ihn nur (die Länge bleibt).
  Shift              verlängert oder verkürzt ihn nur.
Farbbalken ziehen    dreht seinen Schenkel, ändert aber nie
                     dessen Länge.
Einrastende Winkel   beim Ziehen rastet ein Schenkel auf einem
                     Vielfachen von 45 Grad ein, sobald sein
                     Ende bis auf wenige Pixel daran
                     herankommt. Halten Sie Ctrl gedrückt, um
                     darüber hinwegzuziehen.
Winkel koppeln       Ziehen an einem Schenkel dreht den
                     anderen mit, sodass der Winkel zwischen
                     ihnen gleich bleibt.
Super+Ziehen         an einem Schenkel (wenn
                     „An Kanten einrasten“ eingeschaltet ist)
                     legt den Schenkel an die gerade Kante auf
                     dem Bildschirm, der er bis auf 5 Grad
                     nahekommt: eine Linie oder den Rand einer
                     Fläche, die vom Drehpunkt ausgeht, bei
                     einer dünnen Linie an deren Mitte. Setzen
                     Sie den Drehpunkt zuerst auf die Ecke.
                     Ohne eindeutige Kante folgt der Schenkel
                     dem Mauszeiger; ziehen Sie über die Kante
                     hinaus oder lassen Sie Super los, um sie
                     zu verlassen. Verschiebt Ihr
                     Fenstermanager Fenster mit Super+Ziehen,
                     geben Sie diese Taste für Tarvel frei.
Skin-Schaltflächen   bewegen das Instrument schrittweise;
                     Gedrückthalten wiederholt den Schritt.
                     Shift, Alt oder Ctrl beim Drücken ergibt
                     Zehnerschritte. Der Mauszeiger wandert
                     mit der Schaltfläche mit. Zeigen Sie auf
                     eine Schaltfläche, um zu sehen, was sie
                     tut.
Der Mauszeiger zeigt, was ein Klick bewirken würde: eine
offene Hand zum Ziehen, eine drehende Hand, wenn das Ziehen
nur dreht, Pfeile, wenn es nur verlängert oder auf Linien
bleibt, ein Kettenglied, wenn die Schenkel gekoppelt sind.

DIE LUPE
Während Sie die Grundscheibe, einen Schenkel oder einen
Farbbalken ziehen und während die Schrittschaltflächen oder
Tasten das Instrument bewegen oder drehen, zeigt eine runde
Lupe neben dem Punkt, den Sie platzieren (dem Drehpunkt oder
dem Punkt des Schenkels), die Pixel um ihn herum achtfach
vergrößert, mit den Linien des Instruments darauf und einem
Raster zwischen den Pixeln; das kleine Quadrat in ihrer Mitte
ist das Pixel des Punkts selbst. Sie hält Abstand zum
Mauszeiger, wechselt am Bildschirmrand auf die andere Seite
und lässt jeden Klick durch. Sie verschwindet, wenn Sie
loslassen, oder kurz nach dem letzten Schritt. „Lupe anzeigen“
unter „Optionen“ (oder M) schaltet sie ein oder aus; in
Tarvel.ini legt LoupeZoom (2 bis 16) fest, wie stark sie
vergrößert, und LoupeSize (64 bis 480), wie viele Pixel sie im
Durchmesser erfasst.

DIE TASTATUR
Pfeiltasten          bewegen das Instrument um 1 Pixel
                     (Ctrl: 10).
Shift+Pfeiltaste     verlängert Schenkel A, wenn der Pfeil in
                     seine Richtung zeigt, und verkürzt ihn,
                     wenn der Pfeil ihm entgegen zeigt
                     (Ctrl: um 10).
Shift+Alt+Pfeiltaste ebenso für Schenkel B.
Shift+&lt; und Shift+&gt;  (die Komma- und die Punkttaste) drehen
                     Schenkel A um ein Grad gegen den oder im
                     Uhrzeigersinn (Ctrl: 10). Mit Alt:
                     Schenkel B. Hat die Tastatur eine eigene
                     Taste für &lt; und &gt;, dreht auch diese Taste
                     den Schenkel.
F und L              drehen Schenkel A auf das nächste bzw.
                     vorige Vielfache von 45 Grad. Mit Alt:
                     Schenkel B.
I                    tauscht die Winkel der beiden Schenkel.
C und K              ändern die Farbe des Farbbalkens von
                     Schenkel A bzw. Schenkel B.
S                    schaltet „Einrastende Winkel“ ein oder
                     aus.
A                    schaltet „Winkel koppeln“ ein oder aus.
E                    schaltet „An Kanten einrasten“ ein oder
                     aus.
M                    schaltet die Lupe ein oder aus.
R                    lädt den Skin neu aus seinen Dateien.
N                    startet ein weiteres Tarvel.
H                    verbirgt Tarvel im Infobereich.
Q                    beendet Tarvel (Ihre Einstellungen werden
                     gespeichert).
G                    zeigt oder verbirgt die zugehörigen
                     Winkel.
P                    sperrt das Instrument (siehe SPERREN).
F1                   öffnet diese Hilfe.
Ctrl+C               kopiert, was das Anzeigefeld zeigt.
Ctrl+V               übernimmt eine ganze Gradzahl aus der
                     Zwischenablage als neuen Messwert.

EINGETIPPTE WERTE
Tippen Sie eine Zahl ein und drücken Sie die Eingabetaste:
Schenkel B dreht sich so, dass der Messwert diese Zahl
annimmt, in der gewählten Einheit. Schenkel A bleibt, wo er
ist. Esc, ein Klick auf das Instrument, ein Menübefehl oder
der Wechsel in ein anderes Fenster verwirft einen halb
eingetippten Wert.
  +n  addiert n zum Winkel         -n  zieht n ab
  *n  multipliziert ihn mit n      /n  dividiert ihn durch n
      (* und / skalieren den Winkel von Schenkel A zu
      Schenkel B; /0 legt Schenkel B auf Schenkel A)
Ein Operator beginnt immer eine neue Eingabe. Die Rücktaste
bearbeitet die Eingabe oder den angezeigten Messwert. Nur der
Punkt „.“ gilt als Dezimaltrennzeichen.

DER INFOBEREICH
Das Symbol im Infobereich zeigt den Messwert in seiner
Kurzinfo, mit den zugehörigen Winkeln (siehe unten). Ein Klick
darauf öffnet das Menü; ein Doppelklick holt ein verborgenes
Instrument zurück. Hat die Arbeitsfläche keinen Infobereich,
verbirgt das Schließen nichts: Tarvel wird beendet und
speichert seine Einstellungen.

DAS MENÜ (Rechtsklick auf das Instrument, seine
Menüschaltfläche oder das Symbol im Infobereich)
Einheiten            die Einheit des Messwerts.
                     „Einheiten kalibrieren“ benennt und
                     kalibriert Ihre eigenen Einheiten;
                     „Nullwinkel setzen“ lässt den aktuellen
                     Winkel als 0 erscheinen und misst von ihm
                     aus.
Skins                das Aussehen des Instruments.
                     „Skin-Qualität“: Niedrig (am
                     schnellsten), Normal, Hoch (glatte
                     Schenkel), „Hoch mit weichen Kanten“
                     (Kanten mit der Arbeitsfläche dahinter
                     verschmolzen). „Über diesen Skin“ nennt
                     seinen Urheber;
                     „Weitere Skins herunterladen“ öffnet die
                     Website des Herstellers von Tarvel.
Optionen             „Immer im Vordergrund“; „Schmale
                     Farbbalken“ (schmale oder breite Balken
                     entlang der Schenkel); „Kurzinfos
                     anzeigen“; „Bei der Anmeldung starten“
                     (startet Tarvel im Infobereich, wenn Sie
                     sich anmelden); „Startbild ausblenden“;
                     „Auf dem Bildschirm zentrieren“ (zurück
                     in die Mitte, mit den Anfangswinkeln);
                     „An Kanten einrasten“ (Super+Ziehen,
                     siehe oben); „Lupe anzeigen“; „Zugehörige
                     Winkel anzeigen“; „Instrument sperren“;
                     „Hilfe“; „Website besuchen“.
„Einrastende Winkel“, „Winkel koppeln“, „Winkel tauschen“:
siehe oben.
Kopieren             legt den Messwert, seinen Supplement-,
                     Komplement- oder Explementwinkel oder den
                     Winkel von Schenkel A oder B in die
                     Zwischenablage.
Beenden              beendet Tarvel und speichert die
                     Einstellungen.
Anzeigen             holt das verborgene Instrument zurück.

ZUGEHÖRIGE WINKEL
Die Kurzinfo des Symbols im Infobereich und die Kurzinfo des
Anzeigefelds, wenn der Mauszeiger darauf ruht, zeigen, was zum
Messwert gehört: den Supplementwinkel (180 minus Messwert: die
Ergänzung zum gestreckten Winkel), den Komplementwinkel (90
minus Messwert: die Ergänzung zum rechten Winkel), den
Explementwinkel (360 minus Messwert: die Ergänzung zum
Vollwinkel) und die Richtung jedes Schenkels gegenüber der
Waagerechten des Bildschirms, im Uhrzeigersinn wie der
Messwert; alles in der gewählten Einheit.
„Zugehörige Winkel anzeigen“ (G) schaltet sie aus.

SPERREN
„Instrument sperren“ (P) lässt das Instrument sichtbar und
aktiv auf dem Bildschirm, aber jeder Klick und jedes Scrollen
geht an das Fenster darunter: So arbeiten Sie in Ihrem
Zeichenprogramm mit dem Instrument darüber. Ctrl+Alt+Shift+U,
in einem beliebigen Fenster gedrückt, sperrt und entsperrt;
ebenso „Instrument sperren“ im Menü des Symbols im
Infobereich. Der Eintrag „LockShortcut“ in Tarvel.ini legt
eine andere Kombination fest (mit Ctrl, Alt oder Super) oder,
wenn er leer ist, keine. Tarvel sperrt nur, wenn das
Tastenkürzel oder ein Symbol im Infobereich die Sperre wieder
aufheben kann.

EINHEITEN
Eingebaut: Grad, Radiant, Umdrehungen, Gon, Strich (6400 auf
die Umdrehung), Winkelminuten und Winkelsekunden. Eigene
Einheiten legen Sie selbst fest: Geben Sie ihnen einen Namen,
eine Anzahl von Nachkommastellen und ein Verhältnis, oder
kalibrieren Sie eine am aktuellen Winkel
(„dieser Winkel ist N Einheiten“).

SKINS
Ein Skin besteht aus einer INI-Datei und einem Bild in einem
eigenen Ordner im Ordner „skins“ neben dem Programm; das Menü
führt jeden Skin dort auf, auch solche, die Sie hinzufügen,
während Tarvel läuft.

EINSTELLUNGEN
Tarvel speichert seine Optionen, die Position des Instruments,
Winkel und Längen sowie Ihre Einheiten in Tarvel.ini, und zwar
beim Beenden.
</translation>
    </message>
</context>
<context>
    <name>HelpDialog</name>
    <message>
        <source>Tarvel Help</source>
        <translation>Tarvel-Hilfe</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Tarvel %1 Help</source>
        <translation>Hilfe zu Tarvel %1</translation>
    </message>
    <message>
        <source>Version %1 for Linux on X11</source>
        <translation>Version %1 für Linux unter X11</translation>
    </message>
    <message>
        <source>Quick Start</source>
        <translation>Schnellstart</translation>
    </message>
    <message>
        <source>Full Instructions</source>
        <translation>Vollständige Anleitung</translation>
    </message>
</context>
<context>
    <name>Hints</name>
    <message>
        <source>Change 1st Color Bar (C)</source>
        <translation>Farbe des ersten Farbbalkens wechseln (C)</translation>
    </message>
    <message>
        <source>Change 2nd Color Bar (K)</source>
        <translation>Farbe des zweiten Farbbalkens wechseln (K)</translation>
    </message>
    <message>
        <source>Display Menu (right click)</source>
        <translation>Menü anzeigen (Rechtsklick)</translation>
    </message>
    <message>
        <source>Rotate to next 45 degrees (F)</source>
        <translation>Zum nächsten 45-Grad-Schritt drehen (F)</translation>
    </message>
    <message>
        <source>Rotate to previous 45 degrees (L)</source>
        <translation>Zum vorigen 45-Grad-Schritt drehen (L)</translation>
    </message>
    <message>
        <source>Rotate clockwise (Shift + &gt;)</source>
        <translation>Im Uhrzeigersinn drehen (Shift + &gt;)</translation>
    </message>
    <message>
        <source>Rotate counter-clockwise (Shift + &lt;)</source>
        <translation>Gegen den Uhrzeigersinn drehen (Shift + &lt;)</translation>
    </message>
    <message>
        <source>Move Inwards</source>
        <translation>Nach innen bewegen</translation>
    </message>
    <message>
        <source>Move Outwards</source>
        <translation>Nach außen bewegen</translation>
    </message>
    <message>
        <source>Reduce Distance (shift + arrow keys)</source>
        <translation>Abstand verringern (Umschalt + Pfeiltasten)</translation>
    </message>
    <message>
        <source>Extend Distance (shift + arrow keys)</source>
        <translation>Abstand vergrößern (Umschalt + Pfeiltasten)</translation>
    </message>
    <message>
        <source>Rotate to next 45 degrees (Alt + F)</source>
        <translation>Zum nächsten 45-Grad-Schritt drehen (Alt + F)</translation>
    </message>
    <message>
        <source>Rotate to previous 45 degrees (Alt + L)</source>
        <translation>Zum vorigen 45-Grad-Schritt drehen (Alt + L)</translation>
    </message>
    <message>
        <source>Rotate clockwise (Alt + &gt;)</source>
        <translation>Im Uhrzeigersinn drehen (Alt + &gt;)</translation>
    </message>
    <message>
        <source>Rotate counter-clockwise (Alt + &lt;)</source>
        <translation>Gegen den Uhrzeigersinn drehen (Alt + &lt;)</translation>
    </message>
    <message>
        <source>Reduce Distance (shift + alt + arrow keys)</source>
        <translation>Abstand verringern (Umschalt + Alt + Pfeiltasten)</translation>
    </message>
    <message>
        <source>Extend Distance (shift + alt + arrow keys)</source>
        <translation>Abstand vergrößern (Umschalt + Alt + Pfeiltasten)</translation>
    </message>
    <message>
        <source>Move Left (left arrow)</source>
        <translation>Nach links bewegen (Pfeil links)</translation>
    </message>
    <message>
        <source>Move Up (up arrow)</source>
        <translation>Nach oben bewegen (Pfeil oben)</translation>
    </message>
    <message>
        <source>Move Right (right arrow)</source>
        <translation>Nach rechts bewegen (Pfeil rechts)</translation>
    </message>
    <message>
        <source>Move Down (down arrow)</source>
        <translation>Nach unten bewegen (Pfeil unten)</translation>
    </message>
    <message>
        <source>Hide Tarvel in System Tray (H)</source>
        <translation>Tarvel im Infobereich verbergen (H)</translation>
    </message>
    <message>
        <source>Exit Tarvel (Q)</source>
        <translation>Tarvel beenden (Q)</translation>
    </message>
</context>
<context>
    <name>InstanceBus</name>
    <message>
        <source>Tarvel cannot reach the session bus: %1</source>
        <translation>Tarvel erreicht den Sitzungsbus nicht: %1</translation>
    </message>
    <message>
        <source>No Tarvel is running on this session.</source>
        <translation>In dieser Sitzung läuft kein Tarvel.</translation>
    </message>
</context>
<context>
    <name>InstrumentLock</name>
    <message>
        <source>The lock shortcut &quot;%1&quot; is not a key combination with Ctrl, Alt or Super.</source>
        <translation>Das Tastenkürzel zum Sperren „%1“ ist keine Tastenkombination mit Ctrl, Alt oder Super.</translation>
    </message>
    <message>
        <source>The lock shortcut %1 is held by another program.</source>
        <translation>Das Tastenkürzel zum Sperren %1 ist bereits von einem anderen Programm belegt.</translation>
    </message>
    <message>
        <source>Tarvel stays unlocked: with no lock shortcut and no tray icon, nothing could unlock it again.</source>
        <translation>Tarvel bleibt entsperrt: Ohne Tastenkürzel zum Sperren und ohne Symbol im Infobereich ließe sich die Sperre nicht wieder aufheben.</translation>
    </message>
</context>
<context>
    <name>LoupeWindow</name>
    <message>
        <source>Loupe</source>
        <translation>Lupe</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Center On Screen</source>
        <translation>Auf dem Bildschirm zentrieren</translation>
    </message>
    <message>
        <source>Swap Angles</source>
        <translation>Winkel tauschen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About This Skin</source>
        <translation>Über diesen Skin</translation>
    </message>
    <message>
        <source>Visit Website</source>
        <translation>Website besuchen</translation>
    </message>
    <message>
        <source>Get More Skins</source>
        <translation>Weitere Skins herunterladen</translation>
    </message>
    <message>
        <source>Calibrate Units</source>
        <translation>Einheiten kalibrieren</translation>
    </message>
    <message>
        <source>Set Zero Angle</source>
        <translation>Nullwinkel setzen</translation>
    </message>
    <message>
        <source>Stay On Top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Thin Color Bars</source>
        <translation>Schmale Farbbalken</translation>
    </message>
    <message>
        <source>Show Tooltips</source>
        <translation>Kurzinfos anzeigen</translation>
    </message>
    <message>
        <source>Run at StartUp</source>
        <translation>Bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Hide Splash Screen</source>
        <translation>Startbild ausblenden</translation>
    </message>
    <message>
        <source>Sticky Angles</source>
        <translation>Einrastende Winkel</translation>
    </message>
    <message>
        <source>Link Angles</source>
        <translation>Winkel koppeln</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>High with Smooth Edges</source>
        <translation>Hoch mit weichen Kanten</translation>
    </message>
    <message>
        <source>Show Loupe</source>
        <translation>Lupe anzeigen</translation>
    </message>
    <message>
        <source>Snap to Edges</source>
        <translation>An Kanten einrasten</translation>
    </message>
    <message>
        <source>Lock Instrument</source>
        <translation>Instrument sperren</translation>
    </message>
    <message>
        <source>Show Related Angles</source>
        <translation>Zugehörige Winkel anzeigen</translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>Messwert</translation>
    </message>
    <message>
        <source>Supplement</source>
        <translation>Supplementwinkel</translation>
    </message>
    <message>
        <source>Complement</source>
        <translation>Komplementwinkel</translation>
    </message>
    <message>
        <source>Reflex Angle</source>
        <translation>Explementwinkel</translation>
    </message>
    <message>
        <source>Slide A</source>
        <translation>Schenkel A</translation>
    </message>
    <message>
        <source>Slide B</source>
        <translation>Schenkel B</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Einheiten</translation>
    </message>
    <message>
        <source>Skins</source>
        <translation>Skins</translation>
    </message>
    <message>
        <source>Skin Quality</source>
        <translation>Skin-Qualität</translation>
    </message>
    <message>
        <source>Base Skin</source>
        <translation>Basis-Skin</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
</context>
<context>
    <name>PortalShortcut</name>
    <message>
        <source>Lock or unlock the instrument</source>
        <translation>Das Instrument sperren oder entsperren</translation>
    </message>
</context>
<context>
    <name>RelatedAngles</name>
    <message>
        <source>supplement %1</source>
        <translation>Supplementwinkel %1</translation>
    </message>
    <message>
        <source>complement %1</source>
        <translation>Komplementwinkel %1</translation>
    </message>
    <message>
        <source>reflex %1</source>
        <translation>Explementwinkel %1</translation>
    </message>
    <message>
        <source>Slide A at %1, slide B at %2 %3 from the horizontal</source>
        <translation>Schenkel A bei %1, Schenkel B bei %2 %3 gegenüber der Waagerechten</translation>
    </message>
</context>
<context>
    <name>Skins</name>
    <message>
        <source>its image %1 cannot be read: it is not a BMP or PNG picture, or it is damaged or too large</source>
        <translation>sein Bild %1 kann nicht gelesen werden: Es ist kein BMP- oder PNG-Bild, oder es ist beschädigt oder zu groß</translation>
    </message>
    <message>
        <source>its image %1 would take %2 of memory once decoded, more than the %3 a skin may use</source>
        <translation>sein Bild %1 würde dekodiert %2 Arbeitsspeicher belegen, mehr als die %3, die ein Skin nutzen darf</translation>
    </message>
    <message>
        <source>its image %1 and the layers cut from it would take %2 of memory, more than the %3 a skin may use</source>
        <translation>sein Bild %1 und die daraus ausgeschnittenen Ebenen würden %2 Arbeitsspeicher belegen, mehr als die %3, die ein Skin nutzen darf</translation>
    </message>
    <message>
        <source>its description %1 cannot be read</source>
        <translation>seine Beschreibungsdatei %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>its description %1 is missing</source>
        <translation>seine Beschreibungsdatei %1 fehlt</translation>
    </message>
    <message>
        <source>unnamed</source>
        <translation>unbenannt</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>it names no image</source>
        <translation>er gibt kein Bild an</translation>
    </message>
    <message>
        <source>its image %1 lies outside the skin&apos;s folder</source>
        <translation>sein Bild %1 liegt außerhalb des Skin-Ordners</translation>
    </message>
    <message>
        <source>its image %1 is missing</source>
        <translation>sein Bild %1 fehlt</translation>
    </message>
    <message>
        <source>its image %1 is not a file</source>
        <translation>sein Bild %1 ist keine Datei</translation>
    </message>
    <message>
        <source>its %1 has a negative size</source>
        <translation>sein Eintrag %1 hat eine negative Größe</translation>
    </message>
    <message>
        <source>its %1 lies outside its %2 x %3 image</source>
        <translation>sein Eintrag %1 liegt außerhalb seines %2 x %3 Pixel großen Bildes</translation>
    </message>
    <message>
        <source>%1, so %2</source>
        <translation>%1, sodass %2</translation>
    </message>
    <message>
        <source>the base cannot be drawn</source>
        <translation>die Grundscheibe nicht gezeichnet werden kann</translation>
    </message>
    <message>
        <source>the slides cannot be drawn</source>
        <translation>die Schenkel nicht gezeichnet werden können</translation>
    </message>
    <message>
        <source>%1 in [%2]</source>
        <translation>%1 in [%2]</translation>
    </message>
    <message>
        <source>There is a problem with one of the skins.</source>
        <translation>Mit einem der Skins gibt es ein Problem.</translation>
    </message>
    <message>
        <source>There is an unrecoverable problem with the skin %1.</source>
        <translation>Mit dem Skin %1 gibt es ein Problem, das sich nicht beheben lässt.</translation>
    </message>
    <message>
        <source>The skin %1 is made for version %2 of the Tarvel.<byte value="xd"/>
<byte value="xd"/>
Either remove this skin or obtain version %2 of the Tarvel from %3</source>
        <translation>Der Skin %1 ist für Version %2 von Tarvel gemacht.<byte value="xd"/>
<byte value="xd"/>
Entfernen Sie diesen Skin, oder besorgen Sie sich Version %2 von Tarvel unter %3</translation>
    </message>
    <message>
        <source>The skin %1 (folder %2) is shown without what it cannot draw: %3.</source>
        <translation>Der Skin %1 (Ordner %2) wird ohne die Teile angezeigt, die er nicht zeichnen kann: %3.</translation>
    </message>
    <message>
        <source>The skin %1 (folder %2) is left out: %3.</source>
        <translation>Der Skin %1 (Ordner %2) wird ausgelassen: %3.</translation>
    </message>
    <message>
        <source>The selected skin %1 (folder %2) cannot be used: %3.</source>
        <translation>Der gewählte Skin %1 (Ordner %2) kann nicht verwendet werden: %3.</translation>
    </message>
    <message>
        <source>Tarvel shows its base skin instead.</source>
        <translation>Tarvel zeigt stattdessen seinen Basis-Skin an.</translation>
    </message>
    <message>
        <source>The skin %1 (folder %2) cannot be used: %3.</source>
        <translation>Der Skin %1 (Ordner %2) kann nicht verwendet werden: %3.</translation>
    </message>
    <message>
        <source>Tarvel cannot run without its base skin. Installing Tarvel again restores it.</source>
        <translation>Ohne seinen Basis-Skin kann Tarvel nicht laufen. Wenn Sie Tarvel erneut installieren, wird er wiederhergestellt.</translation>
    </message>
    <message numerus="yes">
        <source>There are problems with %n skins.</source>
        <translation>
            <numerusform>Mit %n Skin gibt es Probleme.</numerusform>
            <numerusform>Mit %n Skins gibt es Probleme.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more are in the details.</source>
        <translation>
            <numerusform>%n weiteres Problem finden Sie in den Details.</numerusform>
            <numerusform>%n weitere Probleme finden Sie in den Details.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Tarvel: unknown option &quot;%1&quot;</source>
        <translation>Tarvel: unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>Tarvel needs an X11 display: %1</source>
        <translation>Tarvel benötigt ein X11-Display: %1</translation>
    </message>
    <message>
        <source>Tarvel could not make sense of its record
%1

It has put it aside as
%2
and starts a new one.</source>
        <translation>Tarvel konnte seine Registrierungsdatei
%1
nicht auswerten.

Sie wurde unter dem Namen
%2
beiseitegelegt; Tarvel legt eine neue an.</translation>
    </message>
    <message>
        <source>DISPLAY is not set.</source>
        <translation>DISPLAY ist nicht gesetzt.</translation>
    </message>
    <message>
        <source>DISPLAY &quot;%1&quot; names no display.</source>
        <translation>DISPLAY „%1“ bezeichnet kein Display.</translation>
    </message>
    <message>
        <source>the display &quot;%1&quot; named by DISPLAY could not be opened.</source>
        <translation>das in DISPLAY angegebene Display „%1“ konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>On a Wayland session, Tarvel shows through Xwayland: let the compositor start Xwayland.</source>
        <translation>In einer Wayland-Sitzung wird Tarvel über Xwayland angezeigt: Lassen Sie Xwayland vom Compositor starten.</translation>
    </message>
    <message>
        <source>Tarvel: on this Wayland session, the instrument shows through Xwayland (DISPLAY=%1).</source>
        <translation>Tarvel: In dieser Wayland-Sitzung wird das Instrument über Xwayland angezeigt (DISPLAY=%1).</translation>
    </message>
    <message>
        <source>Usage: tarvel [/m]
Measures angles on the screen with an instrument that floats over every window.

  /m             start quietly in the system tray (as at log-in)
  --help         show this help and exit
  --version      show the version and exit
  --toggle-lock  lock or unlock the running Tarvel&apos;s instrument, and exit

Right-click the instrument for its menu; F1 opens the full instructions.
</source>
        <translation>Aufruf: tarvel [/m]
Misst Winkel auf dem Bildschirm mit einem Instrument, das über allen Fenstern schwebt.

  /m             unauffällig im Infobereich starten (wie bei der Anmeldung)
  --help         diese Hilfe anzeigen und beenden
  --version      die Version anzeigen und beenden
  --toggle-lock  das Instrument des laufenden Tarvel sperren oder entsperren und beenden

Ein Rechtsklick auf das Instrument öffnet sein Menü; F1 öffnet die vollständige Anleitung.
</translation>
    </message>
    <message>
        <source>Tarvel: on this Wayland session, the instrument shows as the compositor&apos;s overlay; menus and dialogs go through Xwayland (DISPLAY=%1).</source>
        <translation>Tarvel: In dieser Wayland-Sitzung wird das Instrument als Überlagerung des Compositors angezeigt; Menüs und Dialoge laufen über Xwayland (DISPLAY=%1).</translation>
    </message>
    <message>
        <source>Tarvel: the Wayland compositor could not be reached; the instrument shows through Xwayland.</source>
        <translation>Tarvel: Der Wayland-Compositor war nicht erreichbar; das Instrument wird über Xwayland angezeigt.</translation>
    </message>
    <message>
        <source>Tarvel: the Wayland compositor closed the connection.</source>
        <translation>Tarvel: Der Wayland-Compositor hat die Verbindung geschlossen.</translation>
    </message>
    <message>
        <source>Tarvel: this Wayland desktop grants programs no global shortcut, so %1 locks the instrument only while Tarvel has the keyboard; bind &quot;tarvel --toggle-lock&quot; to a key in the desktop&apos;s settings.</source>
        <translation>Tarvel: Dieser Wayland-Desktop gewährt Programmen keine globalen Tastenkürzel, daher sperrt %1 das Instrument nur, solange Tarvel die Tastatur hat; binden Sie &quot;tarvel --toggle-lock&quot; in den Einstellungen des Desktops an eine Taste.</translation>
    </message>
    <message>
        <source>Tarvel: the desktop&apos;s global shortcuts gave %1 no key, so it locks the instrument only while Tarvel has the keyboard; bind &quot;tarvel --toggle-lock&quot; to a key in the desktop&apos;s settings.</source>
        <translation>Tarvel: Die globalen Tastenkürzel des Desktops haben %1 keine Taste gegeben, daher sperrt es das Instrument nur, solange Tarvel die Tastatur hat; binden Sie &quot;tarvel --toggle-lock&quot; in den Einstellungen des Desktops an eine Taste.</translation>
    </message>
    <message>
        <source>Tarvel: the desktop locks the instrument with %1, as its shortcut settings say, not %2.</source>
        <translation>Tarvel: Der Desktop sperrt das Instrument mit %1, wie es seine Tastenkürzel-Einstellungen sagen, nicht mit %2.</translation>
    </message>
</context>
<context>
    <name>Units</name>
    <message>
        <source>Degrees</source>
        <translation>Grad</translation>
    </message>
    <message>
        <source>Radians</source>
        <translation>Radiant</translation>
    </message>
    <message>
        <source>Revolutions</source>
        <translation>Umdrehungen</translation>
    </message>
    <message>
        <source>Grads</source>
        <translation>Gon</translation>
    </message>
    <message>
        <source>Mils</source>
        <translation>Strich</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
</context>
<context>
    <name>ValueEntry</name>
    <message>
        <source>&quot;%1&quot; is not a number Tarvel can take as an angle.</source>
        <translation>„%1“ ist keine Zahl, die Tarvel als Winkel übernehmen kann.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large for Tarvel to take as an angle.</source>
        <translation>„%1“ ist zu groß, als dass Tarvel es als Winkel übernehmen könnte.</translation>
    </message>
</context>
</TS>
