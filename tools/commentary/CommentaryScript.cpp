/*
 * Turns the built-in line table into one language's commentary script: a table of phrase texts and
 * a tree written by TreeBuilder, with one root for each speech event. Builder's constructor first
 * makes four choice nodes, over driver names, team names, places and circuits, and each child of a
 * choice is a phrase. Build then picks each event's line through kEvents, cuts it at its slots
 * into phrases and those choice nodes, and sets the result as the event's root. Phrase stores each
 * distinct text once, so a name or fragment that many lines use has one index.
 */
#include "tools/commentary/CommentaryScript.h"

#include <map>
#include <stdexcept>

#include "core/files/RaceNames.h"

namespace commentary {

namespace {

// Sizes every per-language table here. Language 6 is the one Builder treats as Japanese: it takes
// katakana names and kana places instead of the Latin tables.
constexpr int kLanguages = snd::kSndLanguageCount;

// A line in the seven languages (English, German, French, Italian, Spanish, Finnish,
// Japanese). Slots: {d} the subject's name, {t} the team, {p} the place, {k} the circuit.
struct Line {
  // Build indexes kLines by this key, so if two entries shared a key the later one would win.
  // kEvents and the two fallback lines, "generic" and "radio", refer to lines by this key.
  const char* key;
  // Holds one text per language, indexed by the language number. Every '{' must open a
  // three-character slot such as {d}, because LineNode cuts the text there and skips exactly three
  // characters.
  const char* text[kLanguages];
};

// The lines that events can speak. ASCII punctuation standing on its own between slots is dropped
// when a line is cut, so "{p}, {d}." speaks only the place choice and then the subject choice.
// "Here is {d}, driving for {t}." keeps ", driving for" as a phrase of its own, because it holds
// words.
const Line kLines[] = {
    {"generic", {"What a race this is.", "Was für ein Rennen.", "Quelle course.", "Che gara.", "Qué carrera.",
                 "Mikä kilpailu.", "すごい レース です。"}},
    {"radio", {"Radio check.", "Funkprobe.", "Essai radio.", "Prova radio.", "Prueba de radio.", "Radiotesti.",
               "むせん チェック。"}},
    {"badluck", {"Bad luck for {d}.", "Pech für {d}.", "Pas de chance pour {d}.", "Sfortuna per {d}.",
                 "Mala suerte para {d}.", "Huonoa onnea, {d}.", "{d}、ついて いません。"}},
    {"takecare", {"{d} must take care.", "{d} muss aufpassen.", "{d} doit faire attention.",
                  "{d} deve stare attento.", "{d} debe tener cuidado.", "Varovasti, {d}.",
                  "{d}、ちゅうい して。"}},
    {"doingbadly", {"Not a good day for {d}.", "Kein guter Tag für {d}.", "Pas une bonne journée pour {d}.",
                    "Non è una buona giornata per {d}.", "No es un buen día para {d}.", "Huono päivä, {d}.",
                    "{d}、きょうは だめ です。"}},
    {"doingwell", {"{d} is doing well.", "{d} macht das gut.", "{d} fait du bon travail.", "{d} va molto bene.",
                   "{d} lo está haciendo bien.", "{d} ajaa hyvin.", "{d}、ちょうし いい です。"}},
    {"off", {"{d} is off the track!", "{d} ist von der Strecke!", "{d} sort de la piste!", "{d} esce di pista!",
             "¡{d} se sale de la pista!", "{d} ajaa ulos radalta!", "{d}、コースアウト!"}},
    {"grass", {"{d} runs wide onto the grass.", "{d} kommt ins Gras.", "{d} part dans l'herbe.",
               "{d} finisce sull'erba.", "{d} pisa la hierba.", "{d} ajaa nurmelle.", "{d}、しばふ に でました。"}},
    {"gravel", {"{d} is in the gravel!", "{d} ist im Kies!", "{d} est dans le gravier!", "{d} è nella ghiaia!",
                "¡{d} está en la grava!", "{d} on soralla!", "{d}、グラベル に つっこみました!"}},
    {"wheels", {"{d} puts two wheels off.", "{d} mit zwei Rädern neben der Strecke.", "{d} met deux roues dehors.",
                "{d} mette due ruote fuori.", "{d} saca dos ruedas.", "{d}, kaksi rengasta ulkona.",
                "{d}、タイヤ が はみだしました。"}},
    {"back", {"{d} is back on the track.", "{d} ist zurück auf der Strecke.", "{d} revient sur la piste.",
              "{d} rientra in pista.", "{d} vuelve a la pista.", "{d} palaa radalle.", "{d}、コース に もどりました。"}},
    {"lostplaces", {"{d} has lost a lot of places.", "{d} hat viele Plätze verloren.",
                    "{d} a perdu beaucoup de places.", "{d} ha perso molte posizioni.",
                    "{d} ha perdido muchas posiciones.", "{d} menetti monta sijaa.",
                    "{d}、おおきく じゅんい を さげました。"}},
    {"pitin", {"{d} comes into the pits.", "{d} kommt an die Box.", "{d} rentre aux stands.", "{d} entra ai box.",
               "{d} entra en boxes.", "{d} tulee varikolle.", "{d}、ピット イン。"}},
    {"pitout", {"{d} is back out on track.", "{d} ist wieder draußen.", "{d} repart en piste.",
                "{d} torna in pista.", "{d} vuelve a salir.", "{d} palaa radalle varikolta.",
                "{d}、ピット アウト。"}},
    {"runout", {"{d} goes out on a timed lap.", "{d} geht auf eine schnelle Runde.", "{d} part pour un tour rapide.",
                "{d} esce per un giro veloce.", "{d} sale a por una vuelta rápida.", "{d} lähtee aika-ajokierrokselle.",
                "{d}、アタック に でます。"}},
    {"qualistart", {"Qualifying is under way.", "Das Qualifying beginnt.", "Les qualifications commencent.",
                    "Iniziano le qualifiche.", "Empieza la clasificación.", "Aika-ajot alkavat.",
                    "よせん が はじまりました。"}},
    {"welcome", {"Welcome to {k}.", "Willkommen in {k}.", "Bienvenue à {k}.", "Benvenuti a {k}.",
                 "Bienvenidos a {k}.", "Tervetuloa, {k}.", "{k} から おおくり します。"}},
    {"trouble", {"Trouble for {d}.", "Ärger für {d}.", "Des ennuis pour {d}.", "Problemi per {d}.",
                 "Problemas para {d}.", "Ongelmia, {d}.", "{d}、トラブル です。"}},
    {"again", {"{d} again!", "Schon wieder {d}!", "Encore {d}!", "Ancora {d}!", "¡Otra vez {d}!",
               "Taas {d}!", "また {d} です!"}},
    {"special", {"A race to remember here.", "Ein Rennen zum Erinnern.", "Une course mémorable.",
                 "Una gara da ricordare.", "Una carrera para recordar.", "Ikimuistoinen kilpailu.",
                 "わすれられない レース です。"}},
    {"onetwo", {"{d} wins, a one-two for {t}!", "{d} gewinnt, ein Doppelsieg für {t}!",
                "{d} gagne, doublé pour {t}!", "{d} vince, doppietta per {t}!", "¡{d} gana, doblete de {t}!",
                "{d} voittaa, kaksoisvoitto, {t}!", "{d} ゆうしょう、{t} の ワンツー!"}},
    {"wins", {"{d} wins the race!", "{d} gewinnt das Rennen!", "{d} gagne la course!", "{d} vince la gara!",
              "¡{d} gana la carrera!", "{d} voittaa kilpailun!", "{d}、ゆうしょう!"}},
    {"baddriving", {"Some poor driving from {d}.", "Schwache Fahrt von {d}.", "{d} ne pilote pas bien.",
                    "{d} guida male.", "{d} no conduce bien.", "{d} ajaa huonosti.", "{d}、うんてん が あらい です。"}},
    {"place", {"{p}, {d}.", "{p}, {d}.", "{p}, {d}.", "{p}, {d}.", "{p}, {d}.", "{p}, {d}.", "{p}、{d}。"}},
    {"qualiresults", {"Here are the qualifying results.", "Das Ergebnis des Qualifyings.",
                      "Voici les résultats des qualifications.", "Ecco i risultati delle qualifiche.",
                      "Estos son los resultados de la clasificación.", "Aika-ajojen tulokset.",
                      "よせん の けっか です。"}},
    {"firstrun", {"{d} leaves the pits for the first time.", "{d} verlässt zum ersten Mal die Box.",
                  "{d} quitte les stands pour la première fois.", "{d} esce dai box per la prima volta.",
                  "{d} sale de boxes por primera vez.", "{d} lähtee ensimmäistä kertaa varikolta.",
                  "{d}、はじめて コース に でます。"}},
    {"min1", {"One minute to go.", "Noch eine Minute.", "Plus qu'une minute.", "Manca un minuto.",
              "Queda un minuto.", "Minuutti jäljellä.", "のこり いっぷん。"}},
    {"min2", {"Two minutes to go.", "Noch zwei Minuten.", "Plus que deux minutes.", "Mancano due minuti.",
              "Quedan dos minutos.", "Kaksi minuuttia jäljellä.", "のこり にふん。"}},
    {"min3", {"Three minutes to go.", "Noch drei Minuten.", "Plus que trois minutes.", "Mancano tre minuti.",
              "Quedan tres minutos.", "Kolme minuuttia jäljellä.", "のこり さんぷん。"}},
    {"min5", {"Five minutes to go.", "Noch fünf Minuten.", "Plus que cinq minutes.", "Mancano cinque minuti.",
              "Quedan cinco minutos.", "Viisi minuuttia jäljellä.", "のこり ごふん。"}},
    {"min10", {"Ten minutes to go.", "Noch zehn Minuten.", "Plus que dix minutes.", "Mancano dieci minuti.",
               "Quedan diez minutos.", "Kymmenen minuuttia jäljellä.", "のこり じゅっぷん。"}},
    {"min15", {"Fifteen minutes to go.", "Noch fünfzehn Minuten.", "Plus que quinze minutes.",
               "Mancano quindici minuti.", "Quedan quince minutos.", "Viisitoista minuuttia jäljellä.",
               "のこり じゅうごふん。"}},
    {"min30", {"Half an hour to go.", "Noch eine halbe Stunde.", "Plus qu'une demi-heure.", "Manca mezz'ora.",
               "Queda media hora.", "Puoli tuntia jäljellä.", "のこり さんじゅっぷん。"}},
    {"superb", {"A superb time from {d}.", "Eine Superzeit von {d}.", "Un temps superbe pour {d}.",
                "Un tempo superbo per {d}.", "Un tiempo magnífico de {d}.", "Loistava aika, {d}.",
                "{d}、すばらしい タイム!"}},
    {"cleanlap", {"A clean first lap.", "Eine saubere erste Runde.", "Un premier tour propre.",
                  "Un primo giro pulito.", "Una primera vuelta limpia.", "Puhdas ensimmäinen kierros.",
                  "きれいな オープニング ラップ です。"}},
    {"busylap", {"A busy first lap.", "Eine wilde erste Runde.", "Un premier tour agité.", "Un primo giro movimentato.",
                 "Una primera vuelta movida.", "Vauhdikas ensimmäinen kierros.", "はげしい オープニング ラップ です。"}},
    {"chaoslap", {"What a chaotic first lap!", "Was für ein Chaos in der ersten Runde!",
                  "Quel chaos au premier tour!", "Che caos al primo giro!", "¡Qué caos en la primera vuelta!",
                  "Mikä kaaos ensimmäisellä kierroksella!", "だいこんらん の オープニング ラップ!"}},
    {"penalty", {"A penalty for {d}.", "Eine Strafe für {d}.", "Une pénalité pour {d}.", "Una penalità per {d}.",
                 "Una sanción para {d}.", "Rangaistus, {d}.", "{d} に ペナルティ。"}},
    {"start", {"A great start from {d}!", "Ein toller Start von {d}!", "Un superbe départ de {d}!",
               "Una gran partenza di {d}!", "¡Una gran salida de {d}!", "Loistava lähtö, {d}!",
               "{d}、すばらしい スタート!"}},
    {"lights", {"The lights come on.", "Die Ampel geht an.", "Les feux s'allument.", "Si accendono le luci.",
                "Se encienden las luces.", "Valot syttyvät.", "シグナル が ともります。"}},
    {"two", {"Two.", "Zwei.", "Deux.", "Due.", "Dos.", "Kaksi.", "に。"}},
    {"three", {"Three.", "Drei.", "Trois.", "Tre.", "Tres.", "Kolme.", "さん。"}},
    {"four", {"Four.", "Vier.", "Quatre.", "Quattro.", "Cuatro.", "Neljä.", "よん。"}},
    {"ready", {"{d} is ready on the grid.", "{d} steht bereit.", "{d} est prêt sur la grille.",
               "{d} è pronto sulla griglia.", "{d} está listo en la parrilla.", "{d} on valmiina ruudukossa.",
               "{d}、じゅんび かんりょう。"}},
    {"away", {"And they're away!", "Und los geht's!", "Et c'est parti!", "E si parte!", "¡Y salen!",
              "Ja matkaan!", "スタート しました!"}},
    {"awaywet", {"And they're away in the wet!", "Und los geht's im Regen!", "C'est parti sous la pluie!",
                 "Si parte sotto la pioggia!", "¡Salen bajo la lluvia!", "Matkaan sateessa!",
                 "あめ の なか、スタート!"}},
    {"bighit", {"A big hit for {d}!", "Ein harter Treffer für {d}!", "Un gros choc pour {d}!",
                "Un brutto colpo per {d}!", "¡Un gran golpe para {d}!", "Kova isku, {d}!", "{d}、はげしい せっしょく!"}},
    {"contact", {"Contact for {d}!", "Berührung für {d}!", "Contact pour {d}!", "Contatto per {d}!",
                 "¡Contacto para {d}!", "Kosketus, {d}!", "{d}、せっしょく!"}},
    {"impact", {"A heavy impact for {d}!", "Ein schwerer Einschlag für {d}!", "Un impact violent pour {d}!",
                "Un impatto violento per {d}!", "¡Un fuerte impacto para {d}!", "Raju törmäys, {d}!",
                "{d}、だいクラッシュ!"}},
    {"morecontact", {"And more contact.", "Und wieder eine Berührung.", "Et encore un contact.",
                     "E ancora un contatto.", "Y otro contacto.", "Ja taas kosketus.", "また せっしょく です。"}},
    {"barrier", {"{d} touches the barrier.", "{d} berührt die Mauer.", "{d} touche le mur.", "{d} tocca il muro.",
                 "{d} toca el muro.", "{d} osuu kaiteeseen.", "{d}、ウォール に ふれました。"}},
    {"barrier2", {"Into the barrier again.", "Wieder in die Mauer.", "Encore dans le mur.", "Di nuovo nel muro.",
                  "Otra vez contra el muro.", "Taas kaiteeseen.", "また ウォール に。"}},
    {"rearend", {"{d} runs into the car ahead.", "{d} fährt auf.", "{d} percute la voiture de devant.",
                 "{d} tampona chi lo precede.", "{d} golpea al coche de delante.", "{d} ajaa edellä olevaan.",
                 "{d}、まえ の くるま に ぶつかりました。"}},
    {"blue", {"Blue flags for {d}.", "Blaue Flaggen für {d}.", "Drapeau bleu pour {d}.", "Bandiera blu per {d}.",
              "Bandera azul para {d}.", "Sininen lippu, {d}.", "{d} に あおき。"}},
    {"blue2", {"{d} must let them by.", "{d} muss Platz machen.", "{d} doit laisser passer.",
               "{d} deve farli passare.", "{d} debe dejarles pasar.", "{d}, päästä ohi.",
               "{d}、みちを ゆずって ください。"}},
    {"blue3", {"{d} is ignoring the blue flags.", "{d} ignoriert die blauen Flaggen.",
               "{d} ignore le drapeau bleu.", "{d} ignora la bandiera blu.", "{d} ignora la bandera azul.",
               "{d} ei välitä sinisestä lipusta.", "{d}、あおき を むし して います。"}},
    {"warning", {"A warning for {d}.", "Eine Verwarnung für {d}.", "Un avertissement pour {d}.",
                 "Un avvertimento per {d}.", "Un aviso para {d}.", "Varoitus, {d}.", "{d} に けいこく。"}},
    {"lap10", {"Ten laps done.", "Zehn Runden gefahren.", "Dix tours de faits.", "Dieci giri completati.",
               "Diez vueltas completadas.", "Kymmenen kierrosta ajettu.", "じゅっしゅう が おわりました。"}},
    {"lap20", {"Twenty laps done.", "Zwanzig Runden gefahren.", "Vingt tours de faits.", "Venti giri completati.",
               "Veinte vueltas completadas.", "Kaksikymmentä kierrosta ajettu.", "にじゅっしゅう が おわりました。"}},
    {"lap30", {"Thirty laps done.", "Dreißig Runden gefahren.", "Trente tours de faits.", "Trenta giri completati.",
               "Treinta vueltas completadas.", "Kolmekymmentä kierrosta ajettu.", "さんじゅっしゅう が おわりました。"}},
    {"lap40", {"Forty laps done.", "Vierzig Runden gefahren.", "Quarante tours de faits.",
               "Quaranta giri completati.", "Cuarenta vueltas completadas.", "Neljäkymmentä kierrosta ajettu.",
               "よんじゅっしゅう が おわりました。"}},
    {"lap50", {"Fifty laps done.", "Fünfzig Runden gefahren.", "Cinquante tours de faits.",
               "Cinquanta giri completati.", "Cincuenta vueltas completadas.", "Viisikymmentä kierrosta ajettu.",
               "ごじゅっしゅう が おわりました。"}},
    {"lap60", {"Sixty laps done.", "Sechzig Runden gefahren.", "Soixante tours de faits.",
               "Sessanta giri completati.", "Sesenta vueltas completadas.", "Kuusikymmentä kierrosta ajettu.",
               "ろくじゅっしゅう が おわりました。"}},
    {"lap70", {"Seventy laps done.", "Siebzig Runden gefahren.", "Soixante-dix tours de faits.",
               "Settanta giri completati.", "Setenta vueltas completadas.", "Seitsemänkymmentä kierrosta ajettu.",
               "ななじゅっしゅう が おわりました。"}},
    {"pace", {"{d} sets the pace at the front.", "{d} gibt vorne das Tempo vor.", "{d} mène le rythme en tête.",
              "{d} detta il ritmo in testa.", "{d} marca el ritmo delante.", "{d} määrää tahdin kärjessä.",
              "{d}、トップ で ペース を つくって います。"}},
    {"losing", {"{d} is losing time.", "{d} verliert Zeit.", "{d} perd du temps.", "{d} perde tempo.",
                "{d} pierde tiempo.", "{d} menettää aikaa.", "{d}、タイム を おとして います。"}},
    {"faster", {"{d} is getting faster.", "{d} wird schneller.", "{d} accélère.", "{d} è sempre più veloce.",
                "{d} es cada vez más rápido.", "{d} nopeutuu.", "{d}、ペース が あがって います。"}},
    {"fastlap", {"A fast lap from {d}.", "Eine schnelle Runde von {d}.", "Un tour rapide de {d}.",
                 "Un giro veloce di {d}.", "Una vuelta rápida de {d}.", "Nopea kierros, {d}.",
                 "{d}、はやい ラップ です。"}},
    {"lastlap", {"Last lap for {d}.", "Letzte Runde für {d}.", "Dernier tour pour {d}.", "Ultimo giro per {d}.",
                 "Última vuelta para {d}.", "Viimeinen kierros, {d}.", "{d}、ファイナル ラップ。"}},
    {"parts", {"{d} is losing parts of the car!", "{d} verliert Teile!", "{d} perd des morceaux!",
               "{d} perde dei pezzi!", "¡{d} pierde piezas!", "{d} menettää osia!", "{d}、パーツ が とれて います!"}},
    {"moreparts", {"More damage!", "Noch mehr Schaden!", "Encore des dégâts!", "Altri danni!", "¡Más daños!",
                   "Lisää vaurioita!", "さらに ダメージ!"}},
    {"frontwing", {"{d} has front wing damage.", "{d} hat den Frontflügel beschädigt.",
                   "{d} a l'aileron avant endommagé.", "{d} ha l'ala anteriore danneggiata.",
                   "{d} tiene el alerón delantero dañado.", "{d}, etusiipi vaurioitui.",
                   "{d}、フロント ウイング が こわれました。"}},
    {"rearwing", {"{d} has rear wing damage.", "{d} hat den Heckflügel beschädigt.",
                  "{d} a l'aileron arrière endommagé.", "{d} ha l'alettone danneggiato.",
                  "{d} tiene el alerón trasero dañado.", "{d}, takasiipi vaurioitui.",
                  "{d}、リア ウイング が こわれました。"}},
    {"wheel", {"{d} has a damaged wheel.", "{d} hat ein beschädigtes Rad.", "{d} a une roue endommagée.",
               "{d} ha una ruota danneggiata.", "{d} tiene una rueda dañada.", "{d}, rengas vaurioitui.",
               "{d}、タイヤ が こわれました。"}},
    {"body", {"{d} has body damage.", "{d} hat einen Karosserieschaden.", "{d} a la carrosserie endommagée.",
              "{d} ha la carrozzeria danneggiata.", "{d} tiene la carrocería dañada.", "{d}, kori vaurioitui.",
              "{d}、ボディ が こわれました。"}},
    {"mechanical", {"{d} has a mechanical problem.", "{d} hat ein technisches Problem.",
                    "{d} a un problème mécanique.", "{d} ha un problema meccanico.",
                    "{d} tiene un problema mecánico.", "{d}, tekninen vika.", "{d}、マシン トラブル です。"}},
    {"damage", {"Damage for {d}.", "Schaden für {d}.", "Des dégâts pour {d}.", "Danni per {d}.",
                "Daños para {d}.", "Vaurioita, {d}.", "{d}、ダメージ を うけました。"}},
    {"passes", {"{d} gets past!", "{d} ist vorbei!", "{d} passe!", "{d} passa!", "¡{d} adelanta!",
                "{d} menee ohi!", "{d}、ぬきました!"}},
    {"trying", {"{d} is trying to pass.", "{d} versucht zu überholen.", "{d} tente de dépasser.",
                "{d} prova a passare.", "{d} intenta adelantar.", "{d} yrittää ohitusta.",
                "{d}、ぬこうと して います。"}},
    {"gains", {"{d} gains a place.", "{d} gewinnt einen Platz.", "{d} gagne une place.", "{d} guadagna una posizione.",
               "{d} gana una posición.", "{d} nousee sijan.", "{d}、じゅんい を あげました。"}},
    {"drytyres", {"{d} is on dry tyres in the wet.", "{d} fährt im Regen auf Trockenreifen.",
                  "{d} est en pneus secs sous la pluie.", "{d} ha gomme da asciutto sul bagnato.",
                  "{d} lleva neumáticos de seco en mojado.", "{d} ajaa kuivan kelin renkailla sateessa.",
                  "{d}、あめ なのに ドライ タイヤ です。"}},
    {"wettyres", {"{d} is on wet tyres on a dry track.", "{d} fährt auf trockener Strecke mit Regenreifen.",
                  "{d} est en pneus pluie sur le sec.", "{d} ha gomme da bagnato sull'asciutto.",
                  "{d} lleva neumáticos de lluvia en seco.", "{d} ajaa sadekumeilla kuivalla radalla.",
                  "{d}、ドライ なのに レイン タイヤ です。"}},
    {"stop1", {"{d} comes in for the first stop.", "{d} kommt zum ersten Stopp.", "{d} fait son premier arrêt.",
               "{d} rientra per la prima sosta.", "{d} entra para su primera parada.",
               "{d} tulee ensimmäiselle tauolle.", "{d}、いっかいめ の ピット イン。"}},
    {"stop2", {"{d} comes in for the second stop.", "{d} kommt zum zweiten Stopp.", "{d} fait son deuxième arrêt.",
               "{d} rientra per la seconda sosta.", "{d} entra para su segunda parada.",
               "{d} tulee toiselle tauolle.", "{d}、にかいめ の ピット イン。"}},
    {"stop3", {"{d} comes in for the third stop.", "{d} kommt zum dritten Stopp.", "{d} fait son troisième arrêt.",
               "{d} rientra per la terza sosta.", "{d} entra para su tercera parada.",
               "{d} tulee kolmannelle tauolle.", "{d}、さんかいめ の ピット イン。"}},
    {"longstop", {"A very long stop for {d}.", "Ein sehr langer Stopp für {d}.", "Un arrêt très long pour {d}.",
                  "Una sosta lunghissima per {d}.", "Una parada muy larga de {d}.", "Hyvin pitkä tauko, {d}.",
                  "{d}、とても ながい ピット ストップ。"}},
    {"slowstop", {"A slow stop for {d}.", "Ein langsamer Stopp für {d}.", "Un arrêt lent pour {d}.",
                  "Una sosta lenta per {d}.", "Una parada lenta de {d}.", "Hidas tauko, {d}.",
                  "{d}、ながい ピット ストップ。"}},
    {"quickstop", {"A quick stop for {d}.", "Ein schneller Stopp für {d}.", "Un arrêt rapide pour {d}.",
                   "Una sosta veloce per {d}.", "Una parada rápida de {d}.", "Nopea tauko, {d}.",
                   "{d}、はやい ピット ストップ。"}},
    {"pitdamage", {"{d} comes in with damage.", "{d} kommt mit Schaden an die Box.", "{d} rentre avec des dégâts.",
                   "{d} rientra con dei danni.", "{d} entra con daños.", "{d} tulee varikolle vaurioin.",
                   "{d}、ダメージ で ピット イン。"}},
    {"pitdry", {"{d} comes in for dry tyres.", "{d} holt sich Trockenreifen.", "{d} rentre chausser des pneus secs.",
                "{d} rientra per le gomme da asciutto.", "{d} entra a por neumáticos de seco.",
                "{d} vaihtaa kuivan kelin renkaat.", "{d}、ドライ タイヤ に こうかん。"}},
    {"pitwet", {"{d} comes in for wet tyres.", "{d} holt sich Regenreifen.", "{d} rentre chausser des pneus pluie.",
                "{d} rientra per le gomme da bagnato.", "{d} entra a por neumáticos de lluvia.",
                "{d} vaihtaa sadekumit.", "{d}、レイン タイヤ に こうかん。"}},
    {"pitpenalty", {"{d} comes in to serve a penalty.", "{d} tritt die Strafe an.", "{d} purge sa pénalité.",
                    "{d} sconta la penalità.", "{d} cumple la sanción.", "{d} suorittaa rangaistuksen.",
                    "{d}、ペナルティ の ピット イン。"}},
    {"intro", {"Here is {d}, driving for {t}.", "Hier ist {d}, er fährt für {t}.", "Voici {d}, pilote de {t}.",
               "Ecco {d}, pilota della {t}.", "Aquí está {d}, piloto de {t}.", "Tässä {d}, talli {t}.",
               "{t} の {d} です。"}},
    {"out", {"{d} is out of the race.", "{d} ist ausgeschieden.", "{d} abandonne.", "{d} si ritira.",
             "{d} abandona.", "{d} keskeyttää.", "{d}、リタイア です。"}},
    {"out2", {"And that's the end of his race.", "Das Rennen ist für ihn vorbei.", "Sa course est finie.",
              "La sua gara è finita.", "Su carrera ha terminado.", "Hänen kisansa päättyi.",
              "かれ の レース は おわりました。"}},
    {"drivethrough", {"A drive-through penalty for {d}.", "Eine Durchfahrtsstrafe für {d}.",
                      "Un drive-through pour {d}.", "Un drive-through per {d}.", "Un drive-through para {d}.",
                      "Läpiajorangaistus, {d}.", "{d} に ドライブスルー ペナルティ。"}},
    {"stopgo", {"A stop and go for {d}.", "Stop and Go für {d}.", "Un stop and go pour {d}.",
                "Uno stop and go per {d}.", "Un stop and go para {d}.", "Pysähdysrangaistus, {d}.",
                "{d} に ストップ アンド ゴー。"}},
    {"winner", {"The winner is {d}.", "Der Sieger ist {d}.", "Le vainqueur est {d}.", "Il vincitore è {d}.",
                "El ganador es {d}.", "Voittaja on {d}.", "ゆうしょう は {d}。"}},
    {"result", {"Here is the result.", "Hier ist das Ergebnis.", "Voici le résultat.", "Ecco il risultato.",
                "Este es el resultado.", "Tässä tulokset.", "けっか です。"}},
    {"heavyrain", {"Heavy rain now.", "Jetzt regnet es stark.", "Il pleut très fort.", "Piove forte.",
                   "Llueve con fuerza.", "Nyt sataa kovaa.", "おおあめ です。"}},
    {"raining", {"It is raining.", "Es regnet.", "Il pleut.", "Piove.", "Está lloviendo.", "Sataa.",
                 "あめ が ふって います。"}},
    {"rainstarts", {"Rain is starting to fall.", "Es fängt an zu regnen.", "La pluie commence à tomber.",
                    "Comincia a piovere.", "Empieza a llover.", "Alkaa sataa.", "あめ が ふりはじめました。"}},
    {"heavier", {"The rain is getting heavier.", "Der Regen wird stärker.", "La pluie s'intensifie.",
                 "La pioggia aumenta.", "La lluvia aumenta.", "Sade voimistuu.", "あめ が つよく なりました。"}},
    {"easing", {"The rain is easing.", "Der Regen lässt nach.", "La pluie se calme.", "La pioggia diminuisce.",
                "La lluvia amaina.", "Sade hellittää.", "あめ が よわく なりました。"}},
    {"drying", {"The track is drying.", "Die Strecke trocknet ab.", "La piste sèche.", "La pista si asciuga.",
                "La pista se seca.", "Rata kuivuu.", "コース が かわいて きました。"}},
    {"dry", {"Dry conditions here.", "Trockene Bedingungen.", "Conditions sèches.", "Condizioni asciutte.",
             "Condiciones secas.", "Kuivat olosuhteet.", "ドライ コンディション です。"}},
    {"stopped", {"The rain has stopped.", "Der Regen hat aufgehört.", "La pluie s'est arrêtée.",
                 "Ha smesso di piovere.", "Ha dejado de llover.", "Sade lakkasi.", "あめ が やみました。"}},
    {"trackdry", {"The track is dry.", "Die Strecke ist trocken.", "La piste est sèche.", "La pista è asciutta.",
                  "La pista está seca.", "Rata on kuiva.", "コース は ドライ です。"}},
    {"trackwet", {"The track is wet.", "Die Strecke ist nass.", "La piste est mouillée.", "La pista è bagnata.",
                  "La pista está mojada.", "Rata on märkä.", "コース は ウェット です。"}},
    {"qualiwelcome", {"Welcome to qualifying at {k}.", "Willkommen zum Qualifying in {k}.",
                      "Bienvenue aux qualifications à {k}.", "Benvenuti alle qualifiche di {k}.",
                      "Bienvenidos a la clasificación en {k}.", "Tervetuloa aika-ajoihin, {k}.",
                      "{k} の よせん を おおくり します。"}},
    {"qualiwet", {"Welcome to a wet qualifying at {k}.", "Willkommen zum nassen Qualifying in {k}.",
                  "Qualifications sous la pluie à {k}.", "Qualifiche sul bagnato a {k}.",
                  "Clasificación en mojado en {k}.", "Sateiset aika-ajot, {k}.", "あめ の {k}、よせん です。"}},
    {"racedone", {"What a race that was.", "Was für ein Rennen war das.", "Quelle course c'était.",
                  "Che gara è stata.", "Qué carrera ha sido.", "Olipa kilpailu.", "すばらしい レース でした。"}},
    {"backrace", {"We're back with the race.", "Wir sind zurück beim Rennen.", "Retour à la course.",
                  "Torniamo alla gara.", "Volvemos a la carrera.", "Palaamme kilpailuun.", "レース に もどります。"}},
    // The team radio to the player.
    {"r_yellow", {"Yellow flag ahead.", "Gelbe Flagge voraus.", "Drapeau jaune devant.", "Bandiera gialla davanti.",
                  "Bandera amarilla delante.", "Keltainen lippu edessä.", "まえ に きいろ の はた。"}},
    {"r_slow", {"Slow down, yellow flag.", "Langsam, gelbe Flagge.", "Ralentis, drapeau jaune.",
                "Rallenta, bandiera gialla.", "Frena, bandera amarilla.", "Hidasta, keltainen lippu.",
                "スピード を おとして、きいろ の はた。"}},
    {"r_blue", {"Blue flag, let them pass.", "Blaue Flagge, lass sie vorbei.", "Drapeau bleu, laisse passer.",
                "Bandiera blu, falli passare.", "Bandera azul, déjales pasar.", "Sininen lippu, päästä ohi.",
                "あおき です、ゆずって ください。"}},
    {"r_careful", {"Flags ahead, take care.", "Flaggen voraus, pass auf.", "Drapeaux devant, attention.",
                   "Bandiere davanti, attenzione.", "Banderas delante, cuidado.", "Lippuja edessä, varo.",
                   "はた が でて います、ちゅうい して。"}},
    {"r_lastlap", {"Last lap, bring it home.", "Letzte Runde, bring ihn heim.", "Dernier tour, ramène-la.",
                   "Ultimo giro, portala a casa.", "Última vuelta, llévalo a casa.", "Viimeinen kierros, tuo se maaliin.",
                   "ファイナル ラップ、がんばって。"}},
    {"r_penalty", {"You have a penalty.", "Du hast eine Strafe.", "Tu as une pénalité.", "Hai una penalità.",
                   "Tienes una sanción.", "Sait rangaistuksen.", "ペナルティ です。"}},
    {"r_slowstop", {"Slow stop, sorry.", "Langsamer Stopp, sorry.", "Arrêt lent, désolé.", "Sosta lenta, scusa.",
                    "Parada lenta, lo siento.", "Hidas tauko, anteeksi.", "ピット が おそくて ごめん。"}},
    {"r_fuel", {"Watch your fuel.", "Achte auf den Sprit.", "Attention au carburant.", "Attento alla benzina.",
                "Vigila el combustible.", "Tarkkaile polttoainetta.", "ねんりょう に ちゅうい。"}},
    {"r_go", {"Go, go, go!", "Los, los, los!", "Vas-y, vas-y!", "Vai, vai, vai!", "¡Vamos, vamos!",
              "Mene, mene!", "ゴー、ゴー!"}},
    {"r_goodstop", {"Good stop.", "Guter Stopp.", "Bon arrêt.", "Buona sosta.", "Buena parada.", "Hyvä tauko.",
                    "いい ピット ストップ。"}},
    {"r_okstop", {"OK stop.", "Stopp in Ordnung.", "Arrêt correct.", "Sosta regolare.", "Parada correcta.",
                  "Tauko kunnossa.", "ピット ストップ オッケー。"}},
    {"r_box", {"Box this lap.", "Komm diese Runde rein.", "Rentre à ce tour.", "Rientra a questo giro.",
               "Entra en esta vuelta.", "Varikolle tällä kierroksella.", "この しゅう、ピット イン。"}},
    {"r_green", {"Green flag.", "Grüne Flagge.", "Drapeau vert.", "Bandiera verde.", "Bandera verde.",
                 "Vihreä lippu.", "グリーン フラッグ。"}},
    {"r_stillblue", {"Still blue flags.", "Immer noch blaue Flaggen.", "Toujours le drapeau bleu.",
                     "Ancora bandiera blu.", "Sigue la bandera azul.", "Yhä sininen lippu.", "まだ あおき です。"}},
    {"r_box3", {"Box in three laps.", "In drei Runden an die Box.", "Aux stands dans trois tours.",
                "Ai box fra tre giri.", "A boxes en tres vueltas.", "Varikolle kolmen kierroksen päästä.",
                "さんしゅう ご に ピット イン。"}},
    {"r_steady", {"Keep it steady.", "Ruhig bleiben.", "Reste calme.", "Stai tranquillo.", "Mantén la calma.",
                  "Pidä tasainen vauhti.", "おちついて。"}},
    {"r_boxnow", {"Box, box, this lap.", "Box, box, diese Runde.", "Box, box, ce tour.", "Box, box, questo giro.",
                  "Box, box, esta vuelta.", "Varikolle, tällä kierroksella.", "ボックス、ボックス。"}},
    {"r_hold", {"Stopping now, hold it.", "Halt, warte.", "On s'arrête, attends.", "Fermo, aspetta.",
                "Parada, espera.", "Pysähdys, odota.", "とまって、まって。"}},
    {"r_goodpos", {"Great position, keep going.", "Gute Position, weiter so.", "Belle position, continue.",
                   "Ottima posizione, continua.", "Buena posición, sigue así.", "Hyvä sija, jatka samaan malliin.",
                   "いい じゅんい、その ちょうし。"}},
    {"r_mateout", {"Your team-mate is out.", "Dein Teamkollege ist raus.", "Ton équipier a abandonné.",
                   "Il tuo compagno si è ritirato.", "Tu compañero ha abandonado.", "Tallikaverisi keskeytti.",
                   "チームメイト が リタイア しました。"}},
    {"r_losing", {"We are losing places.", "Wir verlieren Plätze.", "On perd des places.", "Stiamo perdendo posizioni.",
                  "Estamos perdiendo posiciones.", "Menetämme sijoja.", "じゅんい が さがって います。"}},
    {"r_rain", {"Rain is coming, think about wet tyres.", "Regen kommt, denk an Regenreifen.",
                "La pluie arrive, pense aux pneus pluie.", "Arriva la pioggia, pensa alle gomme da bagnato.",
                "Llega la lluvia, piensa en neumáticos de lluvia.", "Sade tulee, mieti sadekumeja.",
                "あめ です、レイン タイヤ を かんがえて。"}},
    {"r_drying", {"The track is drying, think about dry tyres.", "Die Strecke trocknet, denk an Trockenreifen.",
                  "La piste sèche, pense aux pneus secs.", "La pista si asciuga, pensa alle gomme da asciutto.",
                  "La pista se seca, piensa en neumáticos de seco.", "Rata kuivuu, mieti kuivan kelin renkaita.",
                  "コース が かわいて きた、ドライ タイヤ を かんがえて。"}},
    {"r_finished", {"Race finished, well done.", "Rennen vorbei, gut gemacht.", "Course finie, bravo.",
                    "Gara finita, bravo.", "Carrera terminada, bien hecho.", "Kilpailu ohi, hyvin ajettu.",
                    "レース しゅうりょう、おつかれさま。"}},
};

// The line of each event that has one.
const std::map<int, const char*> kEvents = {
    {0, "badluck"},      {1, "takecare"},   {2, "doingbadly"},  {3, "doingwell"},   {5, "off"},
    {6, "pitin"},        {7, "pitout"},     {8, "runout"},      {9, "qualistart"},  {10, "welcome"},
    {11, "trouble"},     {12, "again"},     {13, "special"},    {14, "onetwo"},     {15, "wins"},
    {17, "baddriving"},  {22, "place"},     {23, "qualiresults"}, {27, "place"},    {29, "firstrun"},
    {34, "min1"},        {35, "min2"},      {36, "min3"},       {37, "min5"},       {38, "min10"},
    {40, "min15"},       {41, "min30"},     {43, "superb"},     {45, "cleanlap"},   {46, "busylap"},
    {47, "chaoslap"},    {48, "stopgo"},    {49, "start"},      {50, "two"},        {51, "three"},
    {52, "four"},        {53, "four"},      {55, "lights"},     {56, "ready"},      {57, "away"},
    {58, "awaywet"},     {59, "bighit"},    {60, "contact"},    {61, "impact"},     {62, "contact"},
    {63, "morecontact"}, {64, "barrier"},   {65, "barrier2"},   {66, "rearend"},    {67, "penalty"},
    {68, "blue"},        {70, "blue2"},     {71, "blue3"},      {72, "warning"},    {73, "warning"},
    {74, "lap10"},       {75, "lap20"},     {76, "lap30"},      {77, "lap40"},      {78, "lap50"},
    {79, "lap60"},       {80, "lap70"},     {81, "pace"},       {82, "losing"},     {83, "faster"},
    {84, "fastlap"},     {85, "lastlap"},   {86, "parts"},      {87, "moreparts"},  {88, "frontwing"},
    {89, "frontwing"},   {90, "rearwing"},  {91, "rearwing"},   {92, "wheel"},      {93, "wheel"},
    {94, "body"},        {95, "body"},      {97, "mechanical"}, {98, "damage"},     {100, "grass"},
    {101, "gravel"},     {102, "wheels"},   {103, "off"},       {105, "back"},      {106, "lostplaces"},
    {107, "passes"},     {108, "passes"},   {109, "trying"},    {110, "trying"},    {111, "drytyres"},
    {112, "wettyres"},   {115, "stop1"},    {116, "stop1"},     {117, "stop3"},     {118, "stop3"},
    {119, "stop2"},      {120, "stop2"},    {121, "longstop"},  {122, "slowstop"},  {123, "quickstop"},
    {125, "pitdamage"},  {126, "pitdamage"}, {127, "pitdamage"}, {128, "pitdamage"}, {129, "pitdamage"},
    {130, "pitdamage"},  {133, "pitdry"},   {134, "pitdry"},    {135, "pitwet"},    {136, "pitwet"},
    {137, "pitpenalty"}, {138, "pitpenalty"}, {139, "intro"},   {140, "gains"},     {145, "out"},
    {146, "out"},        {147, "out2"},     {149, "drivethrough"}, {150, "winner"}, {151, "place"},
    {152, "result"},     {153, "wins"},     {154, "heavyrain"}, {155, "raining"},   {156, "rainstarts"},
    {157, "heavier"},    {158, "easing"},   {159, "drying"},    {160, "dry"},       {161, "stopped"},
    {162, "trackdry"},   {163, "trackwet"}, {164, "qualiwelcome"}, {165, "qualiwet"}, {166, "racedone"},
    {167, "backrace"},   {194, "r_yellow"}, {195, "r_slow"},    {196, "r_blue"},    {197, "r_careful"},
    {198, "r_lastlap"},  {199, "r_penalty"}, {200, "r_slowstop"}, {201, "r_fuel"},  {202, "r_go"},
    {203, "r_goodstop"}, {204, "r_okstop"}, {205, "r_box"},     {206, "r_green"},   {208, "r_stillblue"},
    {209, "r_box3"},     {210, "r_steady"}, {211, "r_boxnow"},  {212, "r_hold"},    {215, "r_steady"},
    {218, "r_goodpos"},  {219, "r_mateout"}, {220, "r_losing"}, {221, "r_rain"},    {222, "r_drying"},
    {223, "r_finished"},
};

// The spoken names: drivers and teams as written in the name table (capitalised), in
// katakana for Japanese; the circuits by their place names.
const char* const kDriversJa[names::kDriverCount] = {
    "アルダナ", "ブレビク", "カステル", "デュバン", "エクルンド", "ファロー", "ガルバーニ", "ホルツ",
    "イリアルテ", "ヤンスキー", "コルベラ", "ラヴェル", "モラベツ", "ノルダール", "オークス", "ペラン",
    "クオールズ", "ラスムス", "ソラノ", "タブナー", "ウルマン", "バルガ"};
// Team names for language 6, used instead of Capitalised(names::kTeams[t]). Entry t is pushed as
// child t of the team choice, in the same position as the Latin name it replaces.
const char* const kTeamsJa[names::kTeamCount] = {"アルカディア", "ボレアリス", "コルベイン", "デルマーロ",
                                                 "エストラーダ", "ファルクナー", "ガルデラ", "ハルバーン",
                                                 "アイアンベール", "ジュニパー", "ケストレル"};
// Circuit names spoken in every language except 6. Entry k is pushed as child k of the track
// choice.
const char* const kCircuitNames[names::kCircuitCount] = {
    "San Marino", "Barcelona", "Hockenheim", "Hungaroring", "Indianapolis", "Interlagos",
    "Magny-Cours", "Sepang",   "Melbourne",  "Monaco",      "Montreal",     "Monza",
    "Nürburgring", "Silverstone", "Spa",     "Spielberg",   "Suzuka"};
// The same circuits for language 6. Both tables are read with the same index k, so they must keep
// one order or a language would name a different circuit.
const char* const kCircuitsJa[names::kCircuitCount] = {
    "サンマリノ", "バルセロナ", "ホッケンハイム", "ハンガロリンク", "インディアナポリス", "インテルラゴス",
    "マニクール", "セパン", "メルボルン", "モナコ", "モントリオール", "モンツァ", "ニュルブルクリンク",
    "シルバーストン", "スパ", "シュピールベルク", "すずか"};
// Subject 22 and team 11: no one in particular.
const char* const kField[kLanguages] = {"the field", "das Feld", "le peloton", "il gruppo", "el pelotón", "kenttä",
                                        "みんな"};
// Pushed last on the team choice, after the kTeamCount teams, just as kField is pushed last on the
// subject choice.
const char* const kTeamGeneric[kLanguages] = {"the team", "das Team", "l'équipe", "la squadra", "el equipo",
                                              "talli", "チーム"};
// A place is this word and the number (1-22).
const char* const kPlace[kLanguages] = {"position", "Platz", "position", "posizione", "posición", "sija", ""};

// Upper-cases only an ASCII a-z first character: "abc" gives "Abc". A name that starts with a
// capital or with a non-ASCII byte comes back unchanged, and so does an empty name.
std::string Capitalised(const char* name) {
  std::string s = name;
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// 1-22 in kana, then "い" (place).
std::string JapanesePlace(int n) {
  // Units words, indexed by n % 10.
  static const char* const kDigits[10] = {"", "いち", "に", "さん", "よん", "ご", "ろく", "なな", "はち", "きゅう"};
  // The tens come first and the units after, then "い". 12 gives じゅう and then kDigits[2]. 21 gives
  // に, じゅう and kDigits[1].
  std::string s;
  if (n >= 20) s += "に";
  if (n >= 10) s += "じゅう";
  s += kDigits[n % 10];
  return s + "い";
}

// Holds one language's tree while it is being built, together with its phrase table and the four
// choice nodes. Construct it, then call Build once. LineNode depends on the choice nodes that only
// the constructor makes.
class Builder {
 public:
  // Makes the four slot choices in this order: subject, team, place, circuit. Each is a Choose
  // over a snd variable, with its children pushed in table order, so driver d is child d and the
  // field comes after the last driver.
  explicit Builder(int language) : language_(language) {
    // Reused for each choice and cleared after each Choose, so no choice picks up the previous
    // choice's children.
    std::vector<TreeBuilder::Node> children;
    // The Latin languages speak names::kDrivers[d].name with its first letter capitalised;
    // language 6 speaks kDriversJa[d].
    for (int d = 0; d < names::kDriverCount; ++d)
      children.push_back(Phrase(language == 6 ? kDriversJa[d] : Capitalised(names::kDrivers[d].name)));
    children.push_back(Phrase(kField[language]));
    // Every {d} in every line links to this one node, which is driven by the snd subject variable.
    subject_ = tree_.Choose(snd::kSndVarSubject, children);
    children.clear();
    for (int t = 0; t < names::kTeamCount; ++t)
      children.push_back(Phrase(language == 6 ? kTeamsJa[t] : Capitalised(names::kTeams[t])));
    children.push_back(Phrase(kTeamGeneric[language]));
    // The team choice: kTeamCount teams followed by the generic team, driven by the team variable.
    // Every {t} links here.
    team_ = tree_.Choose(snd::kSndVarTeam, children);
    children.clear();
    // kSndDetailValues places, each numbered p + 1, so child 0 says 1. In language 0, child 2 is
    // "position 3".
    for (int p = 0; p < snd::kSndDetailValues; ++p)
      children.push_back(Phrase(language == 6 ? JapanesePlace(p + 1)
                                              : std::string(kPlace[language]) + " " + std::to_string(p + 1)));
    // The place choice, on the detail variable. Every {p} links here.
    place_ = tree_.Choose(snd::kSndVarDetail, children);
    children.clear();
    // Every language speaks a place name for the circuit: kCircuitsJa for language 6 and
    // kCircuitNames for the others.
    for (int k = 0; k < names::kCircuitCount; ++k) children.push_back(Phrase(language == 6 ? kCircuitsJa[k] : kCircuitNames[k]));
    // The circuit choice, on the track variable. It is the last node the constructor makes, and
    // every {k} links here.
    track_ = tree_.Choose(snd::kSndVarTrack, children);
  }

  // Sets a root for every speech event, then writes the tree and pairs it with the phrase texts.
  // Throws std::logic_error when an event's line is missing, when a subject-less event's line
  // names a car, when a line has an unknown slot, or when a line cuts into no parts or more than
  // six.
  Script Build() {
    // Maps key to line. If a key were duplicated, the later kLines entry would be the one found.
    std::map<std::string, const Line*> lines;
    for (const Line& l : kLines) lines[l.key] = &l;
    // Holds one node per line key. Events 22, 27 and 151 all speak "place", so LineNode runs once
    // for that line and the three roots share its node.
    std::map<std::string, TreeBuilder::Node> made;
    // Returns the node for a key, building it on first use and caching it in made.
    auto lineNode = [&](const std::string& key, int event) {
      const auto found = lines.find(key);
      // Checked before the cache, so a key that is missing from kLines always throws.
      if (found == lines.end()) throw std::logic_error("no line \"" + key + "\"");
      const auto it = made.find(key);
      if (it != made.end()) return it->second;
      // The event is passed only for LineNode's error messages, and it is the first event that
      // uses this key.
      const TreeBuilder::Node n = LineNode(found->second->text[language_], event, key);
      made[key] = n;
      return n;
    };
    // Walks every speech event, so each one gets a root and not only those that kEvents lists.
    for (int e = 0; e < snd::kSndSpeechEventCount; ++e) {
      const auto it = kEvents.find(e);
      // An event without a kEvents entry falls back to "radio" from kSndFirstRadioEvent on and to
      // "generic" below it. Event 4, for example, has no entry and gets one of these two lines
      // depending on where it lies.
      const std::string key = it != kEvents.end() ? it->second : (e >= snd::kSndFirstRadioEvent ? "radio" : "generic");
      if (EventWithoutSubject(e)) {
        // lines.at throws std::out_of_range here for an unknown key, before lineNode's own check
        // can run.
        const std::string text = lines.at(key)->text[language_];
        // {k} is allowed on these events: event 10's "welcome" line names the circuit.
        for (const char* slot : {"{d}", "{t}", "{p}"})
          if (text.find(slot) != std::string::npos)
            throw std::logic_error("the line of event " + std::to_string(e) + " names a car");
      }
      // Each event from 0 to kSndSpeechEventCount - 1 gets exactly one root, either built or
      // reused through lineNode.
      tree_.SetRoot(e, lineNode(key, e));
    }
    // tree_ refers to phrases by their index in texts_, so the two are returned together.
    return Script{texts_, tree_.Write()};
  }

 private:
  // Returns the phrase node for a text and adds the text to texts_ only the first time it is seen.
  // A driver's name or a fragment met again gets the same index.
  TreeBuilder::Node Phrase(const std::string& text) {
    const auto it = phrases_.find(text);
    if (it != phrases_.end()) return tree_.Phrase(it->second);
    // Each new text takes the next index, so index i always names texts_[i].
    const int index = static_cast<int>(texts_.size());
    texts_.push_back(text);
    phrases_[text] = index;
    return tree_.Phrase(index);
  }

  // A line cut at its slots into at most six parts.
  TreeBuilder::Node LineNode(const std::string& text, int event, const std::string& key) {
    // Nodes in speaking order: literal phrases, and the constructor's choice nodes for the slots.
    std::vector<TreeBuilder::Node> parts;
    // The start of the text not yet cut. After a slot it points just past the slot's closing
    // brace.
    std::size_t at = 0;
    // Takes text[at, end) and strips ASCII spaces from both ends. The piece is kept only if some
    // byte in it is not a comma, full stop, space, '!' or '?'. For "Bad luck for {d}.", this keeps
    // "Bad luck for" and drops the final ".".
    auto literal = [&](std::size_t end) {
      // When a slot follows straight after the previous one, as in a line that starts with {d},
      // the piece is empty and nothing is pushed.
      std::string piece = text.substr(at, end - at);
      while (!piece.empty() && piece.front() == ' ') piece.erase(piece.begin());
      while (!piece.empty() && piece.back() == ' ') piece.pop_back();
      // Bytes are tested one by one, so non-ASCII marks count as words. In "{p}、{d}。" the Japanese
      // comma and full stop are each kept, and that line cuts into four parts.
      bool words = false;
      for (char ch : piece)
        if (ch != ',' && ch != '.' && ch != ' ' && ch != '!' && ch != '?') words = true;
      if (words) parts.push_back(Phrase(piece));
    };
    for (;;) {
      // Each '{' starts a slot, and the text before it is a literal.
      const std::size_t open = text.find('{', at);
      if (open == std::string::npos) break;
      literal(open);
      // text.at throws std::out_of_range if a line ends with '{'.
      const char slot = text.at(open + 1);
      // {d} and {t} link the driver and team choices, {p} the place choice and {k} the circuit
      // choice. The same four nodes serve every line.
      if (slot == 'd') parts.push_back(subject_);
      else if (slot == 't') parts.push_back(team_);
      else if (slot == 'p') parts.push_back(place_);
      else if (slot == 'k') parts.push_back(track_);
      else throw std::logic_error("line \"" + key + "\" has an unknown slot");
      // Skips exactly three characters, so every slot must be a single letter in braces.
      at = open + 3;
    }
    // The text after the last slot, or the whole line when it has no slot.
    literal(text.size());
    // A line must give at least one part and at most six. "{d}!" gives one part; "Here is {d},
    // driving for {t}." gives four.
    if (parts.empty() || parts.size() > 6)
      throw std::logic_error("line \"" + key + "\" of event " + std::to_string(event) + " has " +
                             std::to_string(parts.size()) + " parts");
    // A single part, as in "Radio check.", is linked on its own. Two or more parts, as in "{d}
    // again!", become a sequence.
    return parts.size() == 1 ? tree_.Link(parts[0]) : tree_.Sequence(parts);
  }

  // The index into each Line's text array and into the per-language name tables.
  int language_;
  TreeBuilder tree_;
  // The phrase table that Build returns. Phrase grows it as the constructor and LineNode ask for
  // texts.
  std::vector<std::string> texts_;
  // Maps text to index, so Phrase finds a repeated text instead of storing it again.
  std::map<std::string, int> phrases_;
  // The four slot choices. They are 0 only until the constructor sets them.
  TreeBuilder::Node subject_ = 0, team_ = 0, place_ = 0, track_ = 0;
};

}  // namespace

// The events whose lines must not name a driver, team or place. Build checks each of these against
// its line.
bool EventWithoutSubject(int event) {
  switch (event) {
    case 9: case 10: case 13: case 23: case 152: case 162: case 163: case 164: case 165:
    case 50: case 51: case 52: case 53: case 55: case 57: case 58:
      return true;
    // Events 34 to 41 are the time-to-go lines. Event 39 has no kEvents entry, so it speaks one of
    // the two fallback lines, and neither of those has a slot.
    default: return event >= 34 && event <= 41;
  }
}

// One language's script. Languages run from 0 to kLanguages - 1, in the order of each Line's text
// array.
Script BuildScript(int language) {
  // Rejects a language outside that range with std::invalid_argument, before any table is indexed
  // with it.
  if (language < 0 || language >= kLanguages) throw std::invalid_argument("no language " + std::to_string(language));
  // A fresh Builder for each call, so no two languages share a tree or a phrase table.
  return Builder(language).Build();
}

}  // namespace commentary
