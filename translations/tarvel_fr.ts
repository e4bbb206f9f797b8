<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AboutSkinDialog</name>
    <message>
        <source>About This Skin</source>
        <translation>À propos de cet habillage</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom&#xa0;:</translation>
    </message>
    <message>
        <source>Author:</source>
        <translation>Auteur&#xa0;:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Description&#xa0;:</translation>
    </message>
    <message>
        <source>Contact:</source>
        <translation>Contact&#xa0;:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Site web&#xa0;:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version&#xa0;:</translation>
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
        <translation>Tarvel n&apos;a pas pu interpréter son fichier de paramètres
%1

Il l&apos;a mis de côté sous le nom
%2
pour que rien de son contenu ne soit perdu, et démarre avec les paramètres par défaut.</translation>
    </message>
    <message>
        <source>Tarvel could not save its settings to
%1

%2.

The file was left as it was, so the changes of this session are not in it. Tarvel tries again at every later save and does not show this message again until it is started anew.</source>
        <translation>Tarvel n&apos;a pas pu enregistrer ses paramètres dans
%1

%2.

Le fichier est resté tel quel&#xa0;: les modifications de cette session n&apos;y figurent donc pas. Tarvel réessaiera à chaque enregistrement suivant et n&apos;affichera plus ce message avant son prochain démarrage.</translation>
    </message>
    <message>
        <source>Locked: %1 unlocks</source>
        <translation>Verrouillé&#xa0;: %1 pour déverrouiller</translation>
    </message>
    <message>
        <source>Locked: this icon&apos;s menu unlocks</source>
        <translation>Verrouillé&#xa0;: déverrouillez depuis le menu de cette icône</translation>
    </message>
    <message>
        <source>Tarvel cannot read the screen&apos;s pixels here (Xwayland): the loupe shows the instrument alone, and Snap to Edges is off.</source>
        <translation>Tarvel ne peut pas lire les pixels de l&apos;écran ici (Xwayland)&#xa0;: la loupe ne montre que l&apos;instrument, et «&#xa0;Aimanter aux bords&#xa0;» est désactivé.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>the program&apos;s path holds control characters, which a log-on start entry cannot carry</source>
        <translation>le chemin du programme contient des caractères de contrôle, qu&apos;une entrée de démarrage de session ne peut pas contenir</translation>
    </message>
    <message>
        <source>the entry&apos;s name is not a plain file name</source>
        <translation>le nom de l&apos;entrée n&apos;est pas un simple nom de fichier</translation>
    </message>
</context>
<context>
    <name>CommandRunner</name>
    <message>
        <source>Tarvel cannot start itself at log-in: %1.</source>
        <translation>Tarvel ne peut pas se lancer à l&apos;ouverture de session&#xa0;: %1.</translation>
    </message>
</context>
<context>
    <name>CustomUnitsDialog</name>
    <message>
        <source>%1 is more than a part of the ratio can hold (%2). Use smaller numbers in the same ratio.</source>
        <translation>%1 dépasse la valeur maximale d&apos;un terme du rapport (%2). Utilisez des nombres plus petits dans le même rapport.</translation>
    </message>
    <message>
        <source>Configure Custom Units</source>
        <translation>Configurer les unités personnalisées</translation>
    </message>
    <message>
        <source>Calibrate Units</source>
        <translation>Étalonner les unités</translation>
    </message>
    <message>
        <source>Select the Custom Unit to calibrate</source>
        <translation>Choisissez l&apos;unité personnalisée à étalonner</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Calibrate Unit</source>
        <translation>Étalonner l&apos;unité</translation>
    </message>
    <message>
        <source>No Decimal Places</source>
        <translation>Aucune décimale</translation>
    </message>
    <message>
        <source>1 Decimal Place</source>
        <translation>1 décimale</translation>
    </message>
    <message>
        <source>2 Decimal Places</source>
        <translation>2 décimales</translation>
    </message>
    <message>
        <source>3 Decimal Places</source>
        <translation>3 décimales</translation>
    </message>
    <message>
        <source>4 Decimal Places</source>
        <translation>4 décimales</translation>
    </message>
    <message>
        <source>Set the current angle to be</source>
        <translation>Fixer l&apos;angle actuel à</translation>
    </message>
    <message>
        <source>One custom unit equals</source>
        <translation>Une unité personnalisée vaut</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>custom units</source>
        <translation>unités personnalisées</translation>
    </message>
    <message>
        <source>degrees divided by</source>
        <translation>degrés divisés par</translation>
    </message>
    <message>
        <source>Give the unit a name: it stands in the Units menu and after the reading.</source>
        <translation>Donnez un nom à l&apos;unité&#xa0;: il apparaît dans le menu Unités et après la mesure.</translation>
    </message>
    <message>
        <source>With the present angle as %1 units, one unit would be %2 degrees, more than a custom unit can hold. Use a larger number of units.</source>
        <translation>Si l&apos;angle actuel valait %1 unités, une unité vaudrait %2 degrés, plus que ce qu&apos;une unité personnalisée peut contenir. Utilisez un plus grand nombre d&apos;unités.</translation>
    </message>
    <message>
        <source>You have no custom units to calibrate!</source>
        <translation>Vous n&apos;avez aucune unité personnalisée à étalonner&#xa0;!</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>the file there could not be read (it may be damaged, larger than 16 MB or not a plain file)</source>
        <translation>le fichier présent à cet emplacement n&apos;a pas pu être lu (il est peut-être endommagé, plus grand que 16&#xa0;Mo ou ce n&apos;est pas un fichier ordinaire)</translation>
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
        <translation>TARVEL&#xa0;: DÉMARRAGE RAPIDE

Tarvel est un rapporteur qui flotte au-dessus de tout ce qui
est affiché à l&apos;écran. Placez son pivot, le centre du socle
rond, sur le sommet de l&apos;angle à mesurer, amenez les deux
réglettes sur ses deux côtés, et lisez l&apos;angle de la
réglette&#xa0;A à la réglette&#xa0;B (dans le sens horaire) dans
l&apos;afficheur du socle.

Déplacer l&apos;instrument
  Faites glisser le socle rond, ou utilisez les touches
  fléchées.

Tourner une réglette
  Faites glisser la réglette par n&apos;importe lequel de ses
  points. Le point saisi reste sous le pointeur&#xa0;: la réglette
  tourne et s&apos;allonge à mesure que vous bougez.

Saisir un angle
  Tapez un nombre et appuyez sur Entrée&#xa0;: la réglette&#xa0;B se
  place de sorte que la mesure affiche cette valeur.
  Tapez +10 puis Entrée pour ajouter 10, -10 puis Entrée pour
  retrancher 10.
  Échap abandonne une valeur en cours de saisie.

Copier la mesure
  Ctrl+C copie la mesure dans le presse-papiers.

Plus
  Faites un clic droit sur l&apos;instrument pour ouvrir le menu&#xa0;:
  unités, habillages, options et cette aide. Appuyez sur Q
  pour quitter.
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
        <translation>TARVEL&#xa0;: MODE D&apos;EMPLOI

PRÉSENTATION
Tarvel mesure des angles à l&apos;écran&#xa0;: dans des dessins, des
photos, des graphiques et des vues de CAO. L&apos;instrument flotte
au-dessus de toutes les autres fenêtres&#xa0;; seul l&apos;instrument
lui-même capte la souris, le reste du bureau reste utilisable.
L&apos;angle affiché est l&apos;angle de la réglette&#xa0;A à la réglette&#xa0;B,
dans le sens horaire à l&apos;écran, compris dans [0&#xa0;;&#xa0;360[, moins
le point zéro, dans l&apos;unité choisie.

LA SOURIS
Glisser le socle     déplace tout l&apos;instrument.
  Shift              le garde sur les huit directions
                     (cardinales et diagonales) qui passent
                     par son point de départ.
  Alt                le garde sur des lignes dans l&apos;axe de la
                     réglette&#xa0;A et à des pas de 45 degrés de
                     cet axe.
  Ctrl               de même pour la réglette&#xa0;B.
Glisser la réglette  la tourne et l&apos;allonge&#xa0;: le point saisi
                     reste sous le pointeur.
  Alt                la tourne seulement (sa longueur ne
                     change pas).
  Shift              l&apos;allonge ou la raccourcit seulement.
Glisser une barre de couleur
                     tourne sa réglette, sans jamais changer
                     sa longueur.
Angles magnétiques   pendant un glissement, une réglette se
                     cale sur un multiple de 45 degrés quand
                     son extrémité en passe à quelques pixels.
                     Maintenez Ctrl pour passer outre.
Lier les angles      faire glisser une réglette tourne l&apos;autre
                     avec elle&#xa0;: l&apos;angle entre elles est
                     conservé.
Super+glisser une réglette
                     (avec «&#xa0;Aimanter aux bords&#xa0;» activé) pose
                     la réglette sur le bord rectiligne de
                     l&apos;écran dont elle passe à moins de 5
                     degrés&#xa0;: une ligne ou la bordure d&apos;une
                     zone qui part du pivot&#xa0;; sur un trait
                     fin, en son milieu. Placez d&apos;abord le
                     pivot sur le sommet. Sans bord net, la
                     réglette suit le pointeur&#xa0;; dépassez le
                     bord ou relâchez Super pour le quitter.
                     Si votre gestionnaire de fenêtres déplace
                     les fenêtres avec Super+glisser, libérez
                     cette touche pour Tarvel.
Boutons de l&apos;habillage
                     déplacent ou tournent l&apos;instrument pas à
                     pas&#xa0;; maintenez-en un enfoncé pour
                     répéter. Avec Shift, Alt ou Ctrl enfoncé
                     au moment du clic, les pas sont de 10. Le
                     pointeur suit le bouton. Survolez un
                     bouton pour savoir ce qu&apos;il fait.
Le curseur indique ce que ferait un clic&#xa0;: une main ouverte
pour faire glisser, une main qui tourne quand le glissement ne
fait que tourner, des flèches quand il ne fait qu&apos;allonger ou
suivre des lignes, un maillon quand les réglettes sont liées.

LA LOUPE
Pendant que vous faites glisser le socle, une réglette ou une
barre de couleur, et pendant que les boutons ou les touches
déplacent ou tournent l&apos;instrument pas à pas, une loupe ronde
placée à côté du point que vous positionnez (le pivot, ou le
point saisi de la réglette) montre les pixels alentour grossis
8 fois, avec les traits de l&apos;instrument par-dessus et une
grille entre les pixels&#xa0;; le petit carré en son centre est le
pixel du point lui-même. Elle s&apos;écarte du pointeur, passe de
l&apos;autre côté au bord d&apos;un écran et laisse passer tous les
clics. Elle disparaît quand vous relâchez, ou un instant après
le dernier pas. «&#xa0;Afficher la loupe&#xa0;» dans Options (ou M)
l&apos;active ou la désactive&#xa0;; dans Tarvel.ini, LoupeZoom (2 à 16)
règle son grossissement et LoupeSize (64 à 480) son diamètre
en pixels.

LE CLAVIER
Touches fléchées     déplacent l&apos;instrument d&apos;un pixel
                     (Ctrl&#xa0;:&#xa0;10).
Shift+flèche         allonge la réglette&#xa0;A quand la flèche
                     pointe dans son sens, la raccourcit quand
                     elle pointe à l&apos;opposé (Ctrl&#xa0;:&#xa0;de&#xa0;10).
Shift+Alt+flèche     de même pour la réglette&#xa0;B.
Shift+&lt; et Shift+&gt;   (touches virgule et point) tournent la
                     réglette&#xa0;A d&apos;un degré dans le sens
                     antihoraire ou horaire (Ctrl&#xa0;:&#xa0;10). Avec
                     Alt&#xa0;: la réglette&#xa0;B. Si le clavier a une
                     touche à part pour &lt; et &gt;, cette touche
                     tourne aussi la réglette.
F et L               tournent la réglette&#xa0;A jusqu&apos;au multiple
                     de 45 degrés suivant ou précédent. Avec
                     Alt&#xa0;: la réglette&#xa0;B.
I                    permute les angles des deux réglettes.
C et K               changent la couleur de la barre de la
                     réglette&#xa0;A ou de la réglette&#xa0;B.
S                    active ou désactive «&#xa0;Angles
                     magnétiques&#xa0;».
A                    active ou désactive «&#xa0;Lier les angles&#xa0;».
E                    active ou désactive «&#xa0;Aimanter aux
                     bords&#xa0;».
M                    active ou désactive la loupe.
R                    recharge l&apos;habillage depuis ses fichiers.
N                    lance une autre instance de Tarvel.
H                    masque Tarvel dans la zone de
                     notification.
Q                    quitte (vos paramètres sont enregistrés).
G                    affiche ou masque les angles associés.
P                    verrouille l&apos;instrument (voir
                     VERROUILLAGE).
F1                   ouvre cette aide.
Ctrl+C               copie le contenu de l&apos;afficheur.
Ctrl+V               prend un nombre entier de degrés dans le
                     presse-papiers comme nouvelle mesure.

VALEURS SAISIES
Tapez un nombre et appuyez sur Entrée&#xa0;: la réglette&#xa0;B se place
de sorte que la mesure devienne ce nombre, dans l&apos;unité
choisie. La réglette&#xa0;A ne bouge pas. Échap, un clic sur
l&apos;instrument, une commande du menu ou le passage à une autre
fenêtre abandonnent une valeur en cours de saisie.
  +n  ajoute n à l&apos;angle           -n  retranche n
  *n  multiplie l&apos;angle par n      /n  le divise par n
      (* et / agissent sur l&apos;angle de la réglette&#xa0;A à la
      réglette&#xa0;B&#xa0;; /0 pose la réglette&#xa0;B sur la réglette&#xa0;A)
Un opérateur commence toujours une nouvelle saisie. Retour
arrière modifie la saisie, ou la mesure affichée. Seul le
point «&#xa0;.&#xa0;» sert de séparateur décimal, pas la virgule.

LA ZONE DE NOTIFICATION
L&apos;icône de la zone de notification affiche la mesure dans son
infobulle, avec ses angles associés (voir plus bas). Cliquez
dessus pour ouvrir le menu&#xa0;; double-cliquez dessus pour faire
réapparaître un instrument masqué. Si le bureau n&apos;a pas de
zone de notification, fermer ne masque rien&#xa0;: Tarvel se
termine en enregistrant ses paramètres.

LE MENU (clic droit sur l&apos;instrument, sur son bouton de menu
ou sur l&apos;icône de la zone de notification)
Unités               l&apos;unité de la mesure. «&#xa0;Étalonner les
                     unités&#xa0;» nomme et étalonne vos propres
                     unités&#xa0;; «&#xa0;Définir l&apos;angle zéro&#xa0;» prend
                     l&apos;angle actuel comme zéro et mesure à
                     partir de lui.
Habillages           l&apos;apparence de l&apos;instrument. «&#xa0;Qualité de
                     l&apos;habillage&#xa0;»&#xa0;: Basse (la plus rapide),
                     Normale, Haute (réglettes lissées), Haute
                     avec bords lissés (bords fondus dans le
                     bureau situé derrière). «&#xa0;À propos de cet
                     habillage&#xa0;» nomme son auteur&#xa0;; «&#xa0;Obtenir
                     d&apos;autres habillages&#xa0;» ouvre la page de
                     l&apos;auteur.
Options              Toujours au premier plan&#xa0;; Barres de
                     couleur fines (barres fines ou épaisses
                     le long des réglettes)&#xa0;; Afficher les
                     infobulles&#xa0;; Lancer à l&apos;ouverture de
                     session (démarre Tarvel dans la zone de
                     notification quand vous ouvrez une
                     session)&#xa0;; Masquer l&apos;écran d&apos;accueil&#xa0;;
                     Centrer à l&apos;écran (retour au milieu avec
                     les angles initiaux)&#xa0;; Aimanter aux bords
                     (Super+glisser, voir plus haut)&#xa0;;
                     Afficher la loupe&#xa0;; Afficher les angles
                     associés&#xa0;; Verrouiller l&apos;instrument&#xa0;;
                     Aide&#xa0;; Visiter le site web.
Angles magnétiques, Lier les angles, Permuter les angles&#xa0;:
voir plus haut.
Copier               copie dans le presse-papiers la mesure,
                     son angle supplémentaire, complémentaire
                     ou rentrant, ou l&apos;angle de la réglette&#xa0;A
                     ou B.
Quitter              quitte en enregistrant les paramètres.
Afficher             fait réapparaître l&apos;instrument masqué.

ANGLES ASSOCIÉS
L&apos;infobulle de l&apos;icône de notification, et celle de
l&apos;afficheur quand le pointeur s&apos;y arrête, montrent ce qui
accompagne la mesure&#xa0;: l&apos;angle supplémentaire (180 moins la
mesure, ce qui manque pour un angle plat), l&apos;angle
complémentaire (90 moins la mesure, ce qui manque pour un
angle droit), l&apos;angle rentrant (360 moins la mesure), et la
direction de chaque réglette par rapport à l&apos;horizontale de
l&apos;écran, dans le sens horaire comme la mesure&#xa0;; le tout dans
l&apos;unité choisie. «&#xa0;Afficher les angles associés&#xa0;» (G) les
désactive.

VERROUILLAGE
«&#xa0;Verrouiller l&apos;instrument&#xa0;» (P) garde l&apos;instrument à l&apos;écran
et actif, mais chaque clic et chaque défilement va à la
fenêtre située dessous&#xa0;: travaillez dans votre logiciel de
dessin avec l&apos;instrument par-dessus. Ctrl+Alt+Shift+U, tapé
dans n&apos;importe quelle fenêtre, verrouille et déverrouille&#xa0;;
«&#xa0;Verrouiller l&apos;instrument&#xa0;» dans le menu de l&apos;icône de
notification fait de même. La clé «&#xa0;LockShortcut&#xa0;» de
Tarvel.ini définit une autre combinaison (avec Ctrl, Alt ou
Super), ou aucune si elle est vide. Tarvel ne se verrouille
que si le raccourci ou une icône de notification peut le
déverrouiller.

UNITÉS
Intégrées&#xa0;: degrés, radians, tours, grades, millièmes (6&#xa0;400
par tour), minutes et secondes. Les unités personnalisées sont
les vôtres&#xa0;: donnez-leur un nom, un nombre de décimales et un
rapport, ou étalonnez-en une à partir de l&apos;angle actuel («&#xa0;cet
angle vaut N unités&#xa0;»).

HABILLAGES
Un habillage est un fichier INI et une image, dans un dossier
à lui à l&apos;intérieur du dossier «&#xa0;skins&#xa0;» situé à côté du
programme&#xa0;; le menu liste tous les habillages qui s&apos;y
trouvent, y compris ceux que vous ajoutez pendant que Tarvel
tourne.

PARAMÈTRES
Tarvel conserve ses options, la position de l&apos;instrument, ses
angles et longueurs, ainsi que vos unités dans Tarvel.ini, et
les enregistre quand il se termine.
</translation>
    </message>
</context>
<context>
    <name>HelpDialog</name>
    <message>
        <source>Tarvel Help</source>
        <translation>Aide de Tarvel</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Tarvel %1 Help</source>
        <translation>Aide de Tarvel %1</translation>
    </message>
    <message>
        <source>Version %1 for Linux on X11</source>
        <translation>Version %1 pour Linux sous X11</translation>
    </message>
    <message>
        <source>Quick Start</source>
        <translation>Démarrage rapide</translation>
    </message>
    <message>
        <source>Full Instructions</source>
        <translation>Mode d&apos;emploi complet</translation>
    </message>
</context>
<context>
    <name>Hints</name>
    <message>
        <source>Change 1st Color Bar (C)</source>
        <translation>Changer la 1re barre de couleur (C)</translation>
    </message>
    <message>
        <source>Change 2nd Color Bar (K)</source>
        <translation>Changer la 2e barre de couleur (K)</translation>
    </message>
    <message>
        <source>Display Menu (right click)</source>
        <translation>Afficher le menu (clic droit)</translation>
    </message>
    <message>
        <source>Rotate to next 45 degrees (F)</source>
        <translation>Tourner au multiple de 45 degrés suivant (F)</translation>
    </message>
    <message>
        <source>Rotate to previous 45 degrees (L)</source>
        <translation>Tourner au multiple de 45 degrés précédent (L)</translation>
    </message>
    <message>
        <source>Rotate clockwise (Shift + &gt;)</source>
        <translation>Tourner dans le sens horaire (Shift + &gt;)</translation>
    </message>
    <message>
        <source>Rotate counter-clockwise (Shift + &lt;)</source>
        <translation>Tourner dans le sens antihoraire (Shift + &lt;)</translation>
    </message>
    <message>
        <source>Move Inwards</source>
        <translation>Déplacer vers l&apos;intérieur</translation>
    </message>
    <message>
        <source>Move Outwards</source>
        <translation>Déplacer vers l&apos;extérieur</translation>
    </message>
    <message>
        <source>Reduce Distance (shift + arrow keys)</source>
        <translation>Raccourcir la réglette (Maj + touches fléchées)</translation>
    </message>
    <message>
        <source>Extend Distance (shift + arrow keys)</source>
        <translation>Allonger la réglette (Maj + touches fléchées)</translation>
    </message>
    <message>
        <source>Rotate to next 45 degrees (Alt + F)</source>
        <translation>Tourner au multiple de 45 degrés suivant (Alt + F)</translation>
    </message>
    <message>
        <source>Rotate to previous 45 degrees (Alt + L)</source>
        <translation>Tourner au multiple de 45 degrés précédent (Alt + L)</translation>
    </message>
    <message>
        <source>Rotate clockwise (Alt + &gt;)</source>
        <translation>Tourner dans le sens horaire (Alt + &gt;)</translation>
    </message>
    <message>
        <source>Rotate counter-clockwise (Alt + &lt;)</source>
        <translation>Tourner dans le sens antihoraire (Alt + &lt;)</translation>
    </message>
    <message>
        <source>Reduce Distance (shift + alt + arrow keys)</source>
        <translation>Raccourcir la réglette (Maj + Alt + touches fléchées)</translation>
    </message>
    <message>
        <source>Extend Distance (shift + alt + arrow keys)</source>
        <translation>Allonger la réglette (Maj + Alt + touches fléchées)</translation>
    </message>
    <message>
        <source>Move Left (left arrow)</source>
        <translation>Déplacer vers la gauche (flèche gauche)</translation>
    </message>
    <message>
        <source>Move Up (up arrow)</source>
        <translation>Déplacer vers le haut (flèche haut)</translation>
    </message>
    <message>
        <source>Move Right (right arrow)</source>
        <translation>Déplacer vers la droite (flèche droite)</translation>
    </message>
    <message>
        <source>Move Down (down arrow)</source>
        <translation>Déplacer vers le bas (flèche bas)</translation>
    </message>
    <message>
        <source>Hide Tarvel in System Tray (H)</source>
        <translation>Masquer Tarvel dans la zone de notification (H)</translation>
    </message>
    <message>
        <source>Exit Tarvel (Q)</source>
        <translation>Quitter Tarvel (Q)</translation>
    </message>
</context>
<context>
    <name>InstanceBus</name>
    <message>
        <source>Tarvel cannot reach the session bus: %1</source>
        <translation>Tarvel ne peut pas joindre le bus de session&#xa0;: %1</translation>
    </message>
    <message>
        <source>No Tarvel is running on this session.</source>
        <translation>Aucun Tarvel ne tourne dans cette session.</translation>
    </message>
</context>
<context>
    <name>InstrumentLock</name>
    <message>
        <source>The lock shortcut &quot;%1&quot; is not a key combination with Ctrl, Alt or Super.</source>
        <translation>Le raccourci de verrouillage «&#xa0;%1&#xa0;» n&apos;est pas une combinaison de touches avec Ctrl, Alt ou Super.</translation>
    </message>
    <message>
        <source>The lock shortcut %1 is held by another program.</source>
        <translation>Le raccourci de verrouillage %1 est déjà pris par un autre programme.</translation>
    </message>
    <message>
        <source>Tarvel stays unlocked: with no lock shortcut and no tray icon, nothing could unlock it again.</source>
        <translation>Tarvel reste déverrouillé&#xa0;: sans raccourci de verrouillage ni icône dans la zone de notification, rien ne pourrait le déverrouiller.</translation>
    </message>
</context>
<context>
    <name>LoupeWindow</name>
    <message>
        <source>Loupe</source>
        <translation>Loupe</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Center On Screen</source>
        <translation>Centrer à l&apos;écran</translation>
    </message>
    <message>
        <source>Swap Angles</source>
        <translation>Permuter les angles</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>About This Skin</source>
        <translation>À propos de cet habillage</translation>
    </message>
    <message>
        <source>Visit Website</source>
        <translation>Visiter le site web</translation>
    </message>
    <message>
        <source>Get More Skins</source>
        <translation>Obtenir d&apos;autres habillages</translation>
    </message>
    <message>
        <source>Calibrate Units</source>
        <translation>Étalonner les unités</translation>
    </message>
    <message>
        <source>Set Zero Angle</source>
        <translation>Définir l&apos;angle zéro</translation>
    </message>
    <message>
        <source>Stay On Top</source>
        <translation>Toujours au premier plan</translation>
    </message>
    <message>
        <source>Thin Color Bars</source>
        <translation>Barres de couleur fines</translation>
    </message>
    <message>
        <source>Show Tooltips</source>
        <translation>Afficher les infobulles</translation>
    </message>
    <message>
        <source>Run at StartUp</source>
        <translation>Lancer à l&apos;ouverture de session</translation>
    </message>
    <message>
        <source>Hide Splash Screen</source>
        <translation>Masquer l&apos;écran d&apos;accueil</translation>
    </message>
    <message>
        <source>Sticky Angles</source>
        <translation>Angles magnétiques</translation>
    </message>
    <message>
        <source>Link Angles</source>
        <translation>Lier les angles</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Basse</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Haute</translation>
    </message>
    <message>
        <source>High with Smooth Edges</source>
        <translation>Haute avec bords lissés</translation>
    </message>
    <message>
        <source>Show Loupe</source>
        <translation>Afficher la loupe</translation>
    </message>
    <message>
        <source>Snap to Edges</source>
        <translation>Aimanter aux bords</translation>
    </message>
    <message>
        <source>Lock Instrument</source>
        <translation>Verrouiller l&apos;instrument</translation>
    </message>
    <message>
        <source>Show Related Angles</source>
        <translation>Afficher les angles associés</translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>Mesure</translation>
    </message>
    <message>
        <source>Supplement</source>
        <translation>Angle supplémentaire</translation>
    </message>
    <message>
        <source>Complement</source>
        <translation>Angle complémentaire</translation>
    </message>
    <message>
        <source>Reflex Angle</source>
        <translation>Angle rentrant</translation>
    </message>
    <message>
        <source>Slide A</source>
        <translation>Réglette A</translation>
    </message>
    <message>
        <source>Slide B</source>
        <translation>Réglette B</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Unités</translation>
    </message>
    <message>
        <source>Skins</source>
        <translation>Habillages</translation>
    </message>
    <message>
        <source>Skin Quality</source>
        <translation>Qualité de l&apos;habillage</translation>
    </message>
    <message>
        <source>Base Skin</source>
        <translation>Habillage de base</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
</context>
<context>
    <name>PortalShortcut</name>
    <message>
        <source>Lock or unlock the instrument</source>
        <translation>Verrouiller ou déverrouiller l&apos;instrument</translation>
    </message>
</context>
<context>
    <name>RelatedAngles</name>
    <message>
        <source>supplement %1</source>
        <translation>supplément %1</translation>
    </message>
    <message>
        <source>complement %1</source>
        <translation>complément %1</translation>
    </message>
    <message>
        <source>reflex %1</source>
        <translation>angle rentrant %1</translation>
    </message>
    <message>
        <source>Slide A at %1, slide B at %2 %3 from the horizontal</source>
        <translation>Réglette A à %1, réglette&#xa0;B à %2 %3 de l&apos;horizontale</translation>
    </message>
</context>
<context>
    <name>Skins</name>
    <message>
        <source>its image %1 cannot be read: it is not a BMP or PNG picture, or it is damaged or too large</source>
        <translation>son image %1 est illisible&#xa0;: ce n&apos;est pas une image BMP ou PNG, ou elle est endommagée ou trop grande</translation>
    </message>
    <message>
        <source>its image %1 would take %2 of memory once decoded, more than the %3 a skin may use</source>
        <translation>son image %1 occuperait %2 de mémoire une fois décodée, plus que les %3 permis pour un habillage</translation>
    </message>
    <message>
        <source>its image %1 and the layers cut from it would take %2 of memory, more than the %3 a skin may use</source>
        <translation>son image %1 et les calques qui y sont découpés occuperaient %2 de mémoire, plus que les %3 permis pour un habillage</translation>
    </message>
    <message>
        <source>its description %1 cannot be read</source>
        <translation>son fichier de description %1 est illisible</translation>
    </message>
    <message>
        <source>its description %1 is missing</source>
        <translation>son fichier de description %1 est introuvable</translation>
    </message>
    <message>
        <source>unnamed</source>
        <translation>sans nom</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>it names no image</source>
        <translation>il n&apos;indique aucune image</translation>
    </message>
    <message>
        <source>its image %1 lies outside the skin&apos;s folder</source>
        <translation>son image %1 se trouve hors du dossier de l&apos;habillage</translation>
    </message>
    <message>
        <source>its image %1 is missing</source>
        <translation>son image %1 est introuvable</translation>
    </message>
    <message>
        <source>its image %1 is not a file</source>
        <translation>son image %1 n&apos;est pas un fichier</translation>
    </message>
    <message>
        <source>its %1 has a negative size</source>
        <translation>son rectangle %1 a une taille négative</translation>
    </message>
    <message>
        <source>its %1 lies outside its %2 x %3 image</source>
        <translation>son rectangle %1 déborde de son image de %2 x %3</translation>
    </message>
    <message>
        <source>%1, so %2</source>
        <translation>%1, donc %2</translation>
    </message>
    <message>
        <source>the base cannot be drawn</source>
        <translation>le socle ne peut pas être dessiné</translation>
    </message>
    <message>
        <source>the slides cannot be drawn</source>
        <translation>les réglettes ne peuvent pas être dessinées</translation>
    </message>
    <message>
        <source>%1 in [%2]</source>
        <translation>%1 dans [%2]</translation>
    </message>
    <message>
        <source>There is a problem with one of the skins.</source>
        <translation>L&apos;un des habillages pose problème.</translation>
    </message>
    <message>
        <source>There is an unrecoverable problem with the skin %1.</source>
        <translation>L&apos;habillage %1 présente un problème irrémédiable.</translation>
    </message>
    <message>
        <source>The skin %1 is made for version %2 of the Tarvel.<byte value="xd"/>
<byte value="xd"/>
Either remove this skin or obtain version %2 of the Tarvel from %3</source>
        <translation>L&apos;habillage %1 est conçu pour la version %2 de Tarvel.<byte value="xd"/>
<byte value="xd"/>
Supprimez cet habillage ou procurez-vous la version %2 de Tarvel sur %3</translation>
    </message>
    <message>
        <source>The skin %1 (folder %2) is shown without what it cannot draw: %3.</source>
        <translation>L&apos;habillage %1 (dossier %2) est affiché sans les éléments impossibles à dessiner&#xa0;: %3.</translation>
    </message>
    <message>
        <source>The skin %1 (folder %2) is left out: %3.</source>
        <translation>L&apos;habillage %1 (dossier %2) est ignoré&#xa0;: %3.</translation>
    </message>
    <message>
        <source>The selected skin %1 (folder %2) cannot be used: %3.</source>
        <translation>L&apos;habillage sélectionné %1 (dossier %2) est inutilisable&#xa0;: %3.</translation>
    </message>
    <message>
        <source>Tarvel shows its base skin instead.</source>
        <translation>Tarvel affiche son habillage de base à la place.</translation>
    </message>
    <message>
        <source>The skin %1 (folder %2) cannot be used: %3.</source>
        <translation>L&apos;habillage %1 (dossier %2) est inutilisable&#xa0;: %3.</translation>
    </message>
    <message>
        <source>Tarvel cannot run without its base skin. Installing Tarvel again restores it.</source>
        <translation>Tarvel ne peut pas fonctionner sans son habillage de base. Réinstallez Tarvel pour le rétablir.</translation>
    </message>
    <message numerus="yes">
        <source>There are problems with %n skins.</source>
        <translation>
            <numerusform>%n habillage présente un problème.</numerusform>
            <numerusform>%n habillages présentent des problèmes.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more are in the details.</source>
        <translation>
            <numerusform>%n autre problème figure dans les détails.</numerusform>
            <numerusform>%n autres problèmes figurent dans les détails.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Tarvel: unknown option &quot;%1&quot;</source>
        <translation>Tarvel&#xa0;: option inconnue «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Tarvel needs an X11 display: %1</source>
        <translation>Tarvel a besoin d&apos;un affichage X11&#xa0;: %1</translation>
    </message>
    <message>
        <source>Tarvel could not make sense of its record
%1

It has put it aside as
%2
and starts a new one.</source>
        <translation>Tarvel n&apos;a pas pu interpréter son fichier de registre
%1

Il l&apos;a mis de côté sous le nom
%2
et en commence un nouveau.</translation>
    </message>
    <message>
        <source>DISPLAY is not set.</source>
        <translation>DISPLAY n&apos;est pas défini.</translation>
    </message>
    <message>
        <source>DISPLAY &quot;%1&quot; names no display.</source>
        <translation>DISPLAY «&#xa0;%1&#xa0;» ne désigne aucun affichage.</translation>
    </message>
    <message>
        <source>the display &quot;%1&quot; named by DISPLAY could not be opened.</source>
        <translation>l&apos;affichage «&#xa0;%1&#xa0;» désigné par DISPLAY n&apos;a pas pu être ouvert.</translation>
    </message>
    <message>
        <source>On a Wayland session, Tarvel shows through Xwayland: let the compositor start Xwayland.</source>
        <translation>Dans une session Wayland, Tarvel s&apos;affiche par Xwayland&#xa0;: laissez le compositeur démarrer Xwayland.</translation>
    </message>
    <message>
        <source>Tarvel: on this Wayland session, the instrument shows through Xwayland (DISPLAY=%1).</source>
        <translation>Tarvel&#xa0;: dans cette session Wayland, l&apos;instrument s&apos;affiche par Xwayland (DISPLAY=%1).</translation>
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
        <translation>Utilisation&#xa0;: tarvel [/m]
Mesure des angles à l&apos;écran avec un instrument qui flotte au-dessus de toutes les fenêtres.

  /m             démarrer discrètement dans la zone de notification (comme à l&apos;ouverture de session)
  --help         afficher cette aide et quitter
  --version      afficher la version et quitter
  --toggle-lock  verrouiller ou déverrouiller l&apos;instrument du Tarvel en cours, et quitter

Faites un clic droit sur l&apos;instrument pour ouvrir son menu&#xa0;; F1 ouvre le mode d&apos;emploi complet.
</translation>
    </message>
    <message>
        <source>Tarvel: on this Wayland session, the instrument shows as the compositor&apos;s overlay; menus and dialogs go through Xwayland (DISPLAY=%1).</source>
        <translation>Tarvel&#xa0;: dans cette session Wayland, l&apos;instrument s&apos;affiche en surimpression du compositeur&#xa0;; les menus et les dialogues passent par Xwayland (DISPLAY=%1).</translation>
    </message>
    <message>
        <source>Tarvel: the Wayland compositor could not be reached; the instrument shows through Xwayland.</source>
        <translation>Tarvel&#xa0;: le compositeur Wayland est injoignable&#xa0;; l&apos;instrument s&apos;affiche par Xwayland.</translation>
    </message>
    <message>
        <source>Tarvel: the Wayland compositor closed the connection.</source>
        <translation>Tarvel&#xa0;: le compositeur Wayland a fermé la connexion.</translation>
    </message>
    <message>
        <source>Tarvel: this Wayland desktop grants programs no global shortcut, so %1 locks the instrument only while Tarvel has the keyboard; bind &quot;tarvel --toggle-lock&quot; to a key in the desktop&apos;s settings.</source>
        <translation>Tarvel&#xa0;: ce bureau Wayland n&apos;accorde aucun raccourci global aux programmes, donc %1 ne verrouille l&apos;instrument que lorsque Tarvel a le clavier&#xa0;; associez &quot;tarvel --toggle-lock&quot; à une touche dans les réglages du bureau.</translation>
    </message>
    <message>
        <source>Tarvel: the desktop&apos;s global shortcuts gave %1 no key, so it locks the instrument only while Tarvel has the keyboard; bind &quot;tarvel --toggle-lock&quot; to a key in the desktop&apos;s settings.</source>
        <translation>Tarvel&#xa0;: les raccourcis globaux du bureau n&apos;ont donné aucune touche à %1, donc il ne verrouille l&apos;instrument que lorsque Tarvel a le clavier&#xa0;; associez &quot;tarvel --toggle-lock&quot; à une touche dans les réglages du bureau.</translation>
    </message>
    <message>
        <source>Tarvel: the desktop locks the instrument with %1, as its shortcut settings say, not %2.</source>
        <translation>Tarvel&#xa0;: le bureau verrouille l&apos;instrument avec %1, comme le disent ses réglages de raccourcis, et non avec %2.</translation>
    </message>
</context>
<context>
    <name>Units</name>
    <message>
        <source>Degrees</source>
        <translation>Degrés</translation>
    </message>
    <message>
        <source>Radians</source>
        <translation>Radians</translation>
    </message>
    <message>
        <source>Revolutions</source>
        <translation>Tours</translation>
    </message>
    <message>
        <source>Grads</source>
        <translation>Grades</translation>
    </message>
    <message>
        <source>Mils</source>
        <translation>Millièmes</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Secondes</translation>
    </message>
</context>
<context>
    <name>ValueEntry</name>
    <message>
        <source>&quot;%1&quot; is not a number Tarvel can take as an angle.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un nombre que Tarvel peut prendre comme angle.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large for Tarvel to take as an angle.</source>
        <translation>«&#xa0;%1&#xa0;» est trop grand pour que Tarvel le prenne comme angle.</translation>
    </message>
</context>
</TS>
