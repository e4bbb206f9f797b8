/*
 * Holds the wording of the help box as two long literals, each passed through Qt's translation
 * under the context "Help" and returned as one string. HelpDialog puts the first on its Quick
 * Start tab and the second on its Full Instructions tab, reading both once while it is built. The
 * texts share no code with the features they describe, so a key, a range or a menu name changed
 * elsewhere has to be changed here by hand. Both are laid out with spaces and line breaks for a
 * fixed-pitch font and a box that does not wrap.
 */
#include "HelpTexts.h"

#include <QCoreApplication>

// The text is looked up anew at each call, in whatever translators the application has installed
// at that moment; with none that knows it, the literal itself comes back. A help box already open
// keeps the wording it was built with, so a change of language shows only in the next one. Indents
// carry the structure: a heading stands at the margin and its explanation two columns in, and a
// translation has to keep that by itself, since the box adds no formatting.
QString quickStartText() {
    // The whole literal is the key of the translation, so even a changed space or line break makes
    // an existing translation miss until its source text is updated too. The raw string starts
    // right after its opening bracket, which is why the title stands on the same line: a break
    // there would put an empty line at the top of the box. Code indentation would become part of
    // the text, so the lines stay at the left margin, and a closing bracket directly followed by a
    // double quote would end the literal early.
    return QCoreApplication::translate("Help", R"(TARVEL QUICK START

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
)");
}

// Lines are broken by hand to fit the box, whose least width is reckoned from 66 times the letter
// M in the fixed-pitch font; a longer line can run out of view and has to be scrolled sideways. In
// the mouse, keyboard and menu tables the left column takes 21 characters, so "F1" is followed by
// 19 spaces and a continuation line starts with 21. Tabs might not keep the columns in step, and a
// font with letters of different widths would not.
QString fullInstructionsText() {
    // Numbers here are typed in, not read from the program. The related angles can be checked by
    // example when the wording changes: for a reading of 40 degrees the stated rules give a
    // supplement of 180 - 40 = 140, a complement of 90 - 40 = 50 and a reflex angle of 360 - 40 =
    // 320, while 120 degrees has no complement, being past a right angle. The typed operators can
    // be checked the same way: with 40 on show and no zero point set, *2 asks for 80 and -10 for
    // 30.
    return QCoreApplication::translate("Help", R"(TARVEL INSTRUCTIONS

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
slide's point) shows the pixels around it 8 times larger,
with the instrument's own lines on them and a grid between
the pixels; the small square in its middle is the point's own
pixel. It keeps clear of the pointer, flips to the other side
at the edge of a screen, and lets every click through. It goes
when you let go, or a moment after the last step. "Show Loupe"
in Options (or M) switches it on or off; in Tarvel.ini,
LoupeZoom (2 to 16) sets how much it magnifies and LoupeSize
(64 to 480) how many pixels it measures across.

THE KEYBOARD
Arrow keys           move the instrument 1 pixel (Ctrl: 10).
Shift+arrow          lengthens slide A when the arrow points
                     along it, shortens it when the arrow points
                     against it (Ctrl: by 10).
Shift+Alt+arrow      the same for slide B.
Shift+< and Shift+>  (the comma and full-stop keys) turn slide
                     A one degree counter-clockwise or clockwise
                     (Ctrl: 10). With Alt: slide B. Where the
                     keyboard has a key of its own for < and >,
                     that key turns the slide too.
F and L              turn slide A to the next or the previous
                     multiple of 45 degrees. With Alt: slide B.
I                    swaps the angles of the two slides.
C and K              change the colour of slide A's or slide B's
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
entry, or the reading on show. Only "." is a decimal point.

THE SYSTEM TRAY
The tray icon shows the reading in its tip, with its related
angles (see below). Click it for the
menu; double-click it to bring back a hidden instrument. When
the desktop has no tray, closing hides nothing: Tarvel ends,
saving its settings.

THE MENU (right-click the instrument, its menu button, or the
tray icon)
Units                the unit of the reading. "Calibrate Units"
                     names and calibrates your own units; "Set
                     Zero Angle" makes the present angle read 0,
                     and measures from it.
Skins                the look of the instrument. "Skin Quality":
                     Low (fastest), Normal, High (smooth slides),
                     High with Smooth Edges (edges blended with
                     the desktop behind). "About This Skin" names
                     its maker; "Get More Skins" opens the
                     maker's page.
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
The tray tip, and the read-out's tip when the pointer rests
on it, show what comes with the reading: the supplement
(180 less the reading, up to a straight angle), the
complement (90 less the reading, up to a right angle), the
reflex angle (360 less the reading), and where each slide
points from the screen's horizontal, clockwise like the
reading; all in the selected unit. "Show Related Angles" (G)
switches them off.

LOCKING
"Lock Instrument" (P) keeps the instrument on the screen and
live, but every click and scroll goes to the window under it:
work in your drawing program with the instrument over it.
Ctrl+Alt+Shift+U, typed in any window, locks and unlocks; so
does "Lock Instrument" in the tray icon's menu. The key
"LockShortcut" in Tarvel.ini sets another combination (with
Ctrl, Alt or Super), or none when empty. Tarvel only locks
when the shortcut or a tray icon can unlock it again.

UNITS
Built in: degrees, radians, revolutions, grads, mils (6400 to
the turn), minutes and seconds. Custom units are yours: give
them a name, a number of decimals and a ratio, or calibrate
one from the present angle ("this angle is N units").

SKINS
A skin is an INI file and a picture in a folder of its own in
the "skins" folder beside the program; the menu lists every
skin there, also ones you add while Tarvel runs.

SETTINGS
Tarvel keeps its options, the instrument's place, angles and
lengths, and your units in Tarvel.ini, and saves them when it
ends.
)");
}
