/*
 * Looks up interface text by id in one of three languages, falling back to another language when a
 * translation is missing. The texts sit in a constant array with one column per language; on the
 * first lookup they are flattened into a hash map keyed by id plus language suffix, so "PLAY" in
 * French is found under "PLAY_fr". The current language is held as such a suffix in currentLang,
 * which detect() sets through setLang() and getStringByID() reads on every call. Changing the
 * language therefore rebuilds nothing and affects only later lookups. The id list and the dump of
 * all texts read the array directly and do not depend on the current language.
 */
#include "ui/Language.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace ui {

namespace {

// One row per id, in table order; nullptr where a language has no text.
struct Row {
    // The stem of the lookup keys, matched case-sensitively: "UI_Mover" is found, "UI_MOVER" is
    // not. It must not be nullptr, because table() and ids() build strings from it without a
    // check.
    const char* id;
    // The rows below are filled by position and the three text fields share one type, so
    // reordering these fields without reordering every row would swap languages with no complaint
    // from the compiler.
    const char* en;
    // A missing text is written as nullptr rather than "". Lookups treat both as missing, but
    // allTexts() leaves out only nullptr and would return an empty string as a text.
    const char* fr;
    // A further language needs more than a field here: table() must store it under its own suffix,
    // allTexts() must list it, and LANGUAGE_CONSTANTS needs a pair before detect() can select it
    // or the fallback can reach it.
    const char* ru;
};

// clang-format off
constexpr Row ROWS[] = {
    {"PLAY", "PLAY", "COMMENCER LE JEU", "ИГРАТЬ"},
    {"ABOUT", "ABOUT", "CRÉDITS", "АВТОРЫ"},
    {"LEVELSELECT", "LEVEL SELECT", "SÉLECTION DU NIVEAU", "ВЫБОР УРОВНЯ"},
    {"QUIT", "QUIT", "QUITTER", "ВЫХОД"},
    {"OPTIONS", "OPTIONS", "OPTIONS", "НАСТРОЙКИ"},
    {"LEVELEDITOR", "LEVEL EDITOR", "ÉDITEUR DE NIVEAUX", "РЕДАКТОР УРОВНЕЙ"},
    {"LEVELPACK", "LEVEL PACK", "SÉRIE DE NIVEAUX", "НАБОР УРОВНЕЙ"},
    {"MOREGAMES", "MORE GAMES", "PLUS DE JEUX", "БОЛЬШЕ ИГР"},
    {"CLOSE", "CLOSE", "FERMER", "ЗАКРЫТЬ"},
    {"HELP", "HELP", "AIDE", "ПОМОЩЬ"},
    {"TUTORIAL", "TUTORIAL", "FORMATION", "ОБУЧЕНИЕ"},
    {"UPDATING", "UPDATING...", "MISE À JOUR...", "ОБНОВЛЕНИЕ..."},
    {"LOADING", "LOADING...", "CHARGEMENT...", "ЗАГРУЗКА..."},
    {"MUSIC", "MUSIC", "MUSIQUE", "МУЗЫКА"},
    {"SFX", "SOUND", "SON", "ЗВУК"},
    {"HINTS", "HINTS", "ASTUCES", "ПОДСКАЗКИ"},
    {"ADD", "ADD", "AJOUTER", "ДОБАВИТЬ"},
    {"REMOVE", "REMOVE", "SUPPRIMER", "УДАЛИТЬ"},
    {"RESET", "RESET", "RÉINITIALISER", "СБРОС"},
    {"LOAD", "LOAD", "CHARGER", "ЗАГРУЗИТЬ"},
    {"SAVE", "SAVE", "SAUVEGARDER", "СОХРАНИТЬ"},
    {"RESETPROGRESS", "RESET PROGRESS", "EFFACER LA PROGRESSION", "СБРОС ПРОГРЕССА"},
    {"AREYOUSURE", "ARE YOU SURE?", nullptr, "ВЫ УВЕРЕНЫ?"},
    {"DONE", "DONE!", nullptr, "ГОТОВО!"},
    {"EASY", "EASY", "FACILE", "ЛЕГКО"},
    {"MEDIUM", "MEDIUM", "MOYEN", "СРЕДНЕ"},
    {"HARD", "HARD", "DIFFICILE", "СЛОЖНО"},
    {"ON", "ON", "ON", "ВКЛ."},
    {"OFF", "OFF", "OFF", "ВЫКЛ."},
    {"OK", "OK", "OK", "ОК"},
    {"BACK", "BACK", "ARRIÈRE", "НАЗАД"},
    {"PROCEED", "PROCEED", "CONTINUER", "ВПЕРЕД"},
    // Four sections, each a heading and the people credited for it. The
    // owner puts the names in place of "LUMIVA TEAM".
    {"CREDITS",
     "CODE, GRAPHICS, SOUND:\nLUMIVA TEAM\n\nCHARACTERS:\nLUMIVA TEAM\n\nMUSIC:\nLUMIVA TEAM\n\n"
     "TRANSLATION:\nLUMIVA TEAM\nLUMIVA TEAM",
     "IDÉE, CODE, GRAPHIQUES:\nLUMIVA TEAM\n\nPERSONNAGES:\nLUMIVA TEAM\n\nMUSIQUE:\nLUMIVA TEAM\n\n"
     "TRADUCTION:\nLUMIVA TEAM\nLUMIVA TEAM",
     "ИДЕЯ И РЕАЛИЗАЦИЯ:\nLUMIVA TEAM\n\nПЕРСОНАЖИ:\nLUMIVA TEAM\n\nМУЗЫКА:\nLUMIVA TEAM\n\n"
     "ПЕРЕВОД:\nLUMIVA TEAM\nLUMIVA TEAM"},
    {"PHOTONS", "PHOTONS", "PHOTONS", "ФОТОНЫ"},
    {"DEGREES", "DEGREES", "DEGRÉS", "ГРАДУСЫ"},
    {"RADIANS", "RADIANS", "RADIANS", "РАДИАНЫ"},
    {"PPS", "PHOTONS PER SECOND", "PHOTONS PAR SECONDE", "ФОТОНОВ В СЕКУНДУ"},
    {"CHARNAME1", "Prof. Lumivus", "Prof. Lumivus", "Проф. Люмивус"},
    {"CHARNAME2", "Sofia", "Sofia", "София"},
    {"COLORFILTER", "Color Filter", "Filtre de couleur", "Цветовой фильтр"},
    {"DIRECTOR", "Director", "Directeur", "Направитель"},
    {"EMITTER", "Emitter", "Source", "Излучатель"},
    {"LENS", "Lens", "Lentille", "Линза"},
    {"LENSMIRROR", "Lens Mirror", "Miroir courbe", "Сферическое зеркало"},
    {"LUMINOPHORE", "Luminophore", "Luminophore", "Люминофор"},
    {"MAGNET", "Magnet", "Aimant", "Магнит"},
    {"MIRROR", "Mirror", "Miroir", "Зеркало"},
    {"MODERATOR", "Moderator", "Modérateur", "Замедлитель"},
    {"MODERATOR_2", "Accelerator", "Accélérateur", "Ускоритель"},
    {"PRISM", "Prism", "Prisme", "Призма"},
    {"RECEIVER", "Receiver", "Récepteur", "Приёмник"},
    {"ROUNDBLACKBODY", "Round Black Body", "Corps noir rond", "Круглое чёрное тело"},
    {"SEGMENTBLACKBODY", "Black Segment", "Segment noir", "Чёрный отрезок"},
    {"STABILISATOR", "Stabiliser", "Stabilisateur", "Стабилизатор"},
    {"UI_Mover", "Move", "Déplacer", "Переместить"},
    {"UI_Scaler", "Resize", "Redimensionner", "Изменить размер"},
    {"UI_Rotator", "Rotate", "Tourner", "Повернуть"},
    {"UI_ColorPicker4", "Color (4)", "Couleur (4)", "Цвет (4)"},
    {"UI_ColorPicker3", "Color (3)", "Couleur (3)", "Цвет (3)"},
    {"UI_Diffuser", "Diffusion", "Diffusion", "Рассеяние"},
    {"UI_Flux", "Flux", "Flux", "Поток"},
    {"UI_Force_of_EMITTER", "Photon Speed", "Vitesse des photons", "Скорость фотонов"},
    {"UI_Force_of_STABILISATOR", "Target Speed", "Vitesse cible", "Целевая скорость"},
    {"UI_Force_of_MODERATOR", "Acceleration", "Accélération", "Ускорение"},
    {"UI_Force_of_MAGNET", "Magnet Force", "Force de l'aimant", "Сила магнита"},
    {"UI_Concentrator", "Focus", "Concentration", "Концентрация"},
    {"UI_EmittingWidth", "Beam Width", "Largeur du faisceau", "Ширина луча"},
    {"UI_BackBlack", "Black Back", "Dos noir", "Чёрная сторона"},
    {"UI_OneWayBlackBack", "Back Side", "Face arrière", "Обратная сторона"},
    {"UI_IOR_of_LENS", "Lens Strength", nullptr, "Сила линзы"},
    {"UI_IOR_of_LENSMIRROR", "Mirror Curvature", nullptr, "Кривизна зеркала"},
    {"UI_IOR_of_PRISM", "Refraction", "Réfraction", "Преломление"},
    {"UI_Separator", "Separation", nullptr, "Разделение"},
    {"UI_Overloadable", "Overloadable", "Surchargeable", "Перегружаемый"},
    {"UI_TargetEnergy", "Target Energy", "Énergie cible", "Целевая энергия"},
    {"UI_EnergySens", "Energy Sensitivity", "Sensibilité à l'énergie", "Чувствительность к энергии"},
    {"UI_Transparent", "Transparent", "Transparent", "Прозрачный"},
    {"MODE", "MODE", "MODE", "РЕЖИМ"},
    {"RED", "RED", "ROUGE", "КРАСНЫЙ"},
    {"GREEN", "GREEN", "VERT", "ЗЕЛЁНЫЙ"},
    {"BLUE", "BLUE", "BLEU", "СИНИЙ"},
    {"WHITE", "WHITE", "BLANC", "БЕЛЫЙ"},
    {"BACK_1", "REFLECTING BACK", "DOS RÉFLÉCHISSANT", "ОТРАЖАЮЩАЯ СТОРОНА"},
    {"BACK_2", "BLACK BACK", "DOS NOIR", "ЧЁРНАЯ СТОРОНА"},
    {"BACK_3", "TRANSPARENT BACK", "DOS TRANSPARENT", "ПРОЗРАЧНАЯ СТОРОНА"},
    {"MODE_DIRECTOR", "DIRECTOR", "DIRECTEUR", "НАПРАВИТЕЛЬ"},
    {"MODE_CONCENTRATOR", "CONCENTRATOR", "CONCENTRATEUR", "КОНЦЕНТРАТОР"},
    {"AWARD_ACHIEVED", "AWARD ACHIEVED!", "RÉCOMPENSE OBTENUE!", "НАГРАДА ПОЛУЧЕНА!"},
    {"AWARDS", "AWARDS", "RÉCOMPENSES", "НАГРАДЫ"},
    {"AWARD_0", "FIRST LIGHT", "PREMIÈRE LUMIÈRE", "ПЕРВЫЙ СВЕТ"},
    {"AWARD_1", "BRIGHT MIND", "ESPRIT LUMINEUX", "СВЕТЛЫЙ УМ"},
    {"AWARD_2", "PHOTON HERDER", "BERGER DE PHOTONS", "ПАСТУХ ФОТОНОВ"},
    {"AWARD_4", "MIRROR MASTER", "MAÎTRE DES MIROIRS", "МАСТЕР ЗЕРКАЛ"},
    {"AWARD_5", "RAINBOW MAKER", "FAISEUR D'ARC-EN-CIEL", "СОЗДАТЕЛЬ РАДУГИ"},
    {"AWARD_6", "EVENT HORIZON", "HORIZON DES ÉVÉNEMENTS", "ГОРИЗОНТ СОБЫТИЙ"},
    {"LEVELPACK_0", "TUTORIAL", "FORMATION", "ОБЛУЧЕНИЕ"},
    {"LEVELPACK_1", "LASER LOVER", "AMANT DE LASER", "ЛАЗЕРНОЕ ШОУ"},
    {"LEVELPACK_2", "THE BIG BANG", "LE BIG BANG", "БОЛЬШОЙ ВЗРЫВ"},
    {"LEVELPACK_3", "LET THERE BE LIGHT", "QUE LA LUMIÈRE SOIT", "ДА БУДЕТ СВЕТ"},
    {"LEVELPACK_4", "SUPERMASSIVE BLACK HOLE", "TROU NOIR SUPERMASSIF", "СУПЕРМАССИВНАЯ ЧЁРНАЯ ДЫРА"},
    {"LEVELPACK_5", "THE FORCE IS WITH YOU", "LA FORCE EST AVEC VOUS", "СИЛА С ВАМИ!"},
    {"LEVELPACK_6", "THROUGH THE LOOKING GLASS", "MIROIRS AUTOUR", "ЗАЗЕРКАЛЬЕ"},
    {"LEVELPACK_7", "SOLAR LEVELS", "NIVEAUX SOLAIRES", "СОЛНЕЧНЫЕ УРОВНИ"},
    {"LEVELPACK_8", "MASTER BLASTER", "MASTER BLASTER", "ЛУЧЕВАЯ ТЕРАПИЯ"},
    {"LEVELPACK_9", "PHOTON ATTACK", "PHOTON ATTAQUE", "ФОТОННАЯ АТАКА"},
    {"LEVELPACK_10", "ECLIPSE", "L'ÉCLIPSE", "ЗАТМЕНИЕ"},
    {"SKIPTUTORIAL", "SKIP TUTORIAL", "SAUTER LA FORMATION", "ПРОПУСТИТЬ ОБЛУЧЕНИЕ"},
    {"ENDTUTORIAL",
     "Congratulations! You've just finished the Tutorial!",
     "Félicitations! Vous avez été formés!",
     "Поздравляем! Вы только что прошли обучение!"},
    {"GREETINGS_1",
     "Greetings! My name is prof. Lumivus. Welcome to the Lumiva game!",
     "Salut! Je m'appelle prof. Lumivus. Bienvenue dans Lumiva!",
     "Приветствую! Меня зовут профессор Люмивус. Добро пожаловать в игру Lumiva!"},
    {"GREETINGS_2",
     "And I am Sofia. Together we will guide you through the tutorial.",
     "Et moi, je suis Sofia. Nous allons vous guider pendant la formation.",
     "А я София. Вместе мы проведём вас через обучение."},
    {"TUT_BASICS_0",
     "Your main task is to ignite Receivers with the light beams outgoing from Emitters. If all the Receivers are "
     "ignited, you get access to the next level!",
     "Votre objectif principal:  éclairez le récepteur de la lumière par des  faisceaux de la source. Si tous les "
     "récepteurs sont assez éclairés, vous avez l'accès au niveau suivant!",
     "Ваша главная задача — зажечь Приёмники лучами света, которые испускают Излучатели. Когда все Приёмники "
     "зажгутся, вам откроется следующий уровень!"},
    {"TUT_BASICS_1",
     "Here you go! Receiver gets enough light now. Tap the Proceed button to go to the next level.",
     "Continuez ainsi! Le récepteur reçoit assez de lumière! Cliquez sur le bouton «Continuer» pour débloquer le "
     "niveau suivant.",
     "Отлично! Теперь Приёмнику хватает света. Нажмите кнопку «Вперед», чтобы перейти на следующий уровень."},
    {"TUT_BASICS_2",
     "It looks like this Emitter is misplaced. Move it to the right position, so the light ignites the Receiver!",
     "Il semble que cette source de lumière est mal placée. Changez sa position pour que les faisceaux atteignent le "
     "récepteur!",
     "Похоже, этот Излучатель стоит не на своём месте. Переместите его так, чтобы свет зажёг Приёмник!"},
    {"TUT_BASICS_3",
     "Oh, a Mirror! You can reflect beams of light using it. Just try to rotate it to the right direction.",
     "Oh, c'est un miroir! Vous pouvez refléter des faisceaux. Essayez de le tourner dans la bonne direction.",
     "О, Зеркало! С его помощью можно отражать лучи света. Попробуйте повернуть его в нужную сторону."},
    {"TUT_BASICS_4",
     "This Mirror is too small. Try to enlarge it until it reaches the beam of light.",
     "Ce miroir est trop petit. Essayez de l'agrandir!",
     "Это Зеркало слишком маленькое. Попробуйте увеличивать его, пока оно не достанет до луча света."},
    {"TUT_BASICS_5",
     "Holy cow! These black thingies absorb all the photons, preventing the Receiver from igniting! It would be "
     "tricky to pass through them...",
     "Merde! Ces trucs noirs absorbent toute la lumière et empêchent d'enflammer le récepteur! Il faut tricher pour "
     "les surpasser!",
     "Вот это да! Эти чёрные штуковины поглощают все фотоны и мешают Излучателю зажечь Приёмник! Пробраться сквозь "
     "них будет непросто..."},
    {"TUT_BASICS_6",
     "You can change this Mirror's backside state to transparent, mirroring or absorbing by tapping on its type "
     "button. Let's see what happens then...",
     "Vous pouvez changer les propriétés de l'une des surfaces du miroir. Elle peut être transparente, réfléchissante "
     "ou absorbante. Voyons ce qui arrive...",
     "Обратную сторону этого Зеркала можно сделать прозрачной, отражающей или поглощающей: просто нажмите на кнопку "
     "её типа. Посмотрим, что из этого выйдет..."},
    {"TUT_BASICS_7",
     "The color of these Receivers does not match the Laser's color. You have to change it to the right one! Just tap "
     "the color icons!",
     "La couleur de ces récepteurs ne correspond pas à celle du laser. Il faut la trouver!",
     "Цвет этих Приёмников не совпадает с цветом Лазера. Нужно сменить его на правильный! Просто нажимайте на значки "
     "цвета!"},
    {"TUT_BASICS_8",
     "A Luminophore! With its help, you can change the color of light into another one. Just try!",
     "Oh, c'est un luminophore! Vous pouvez changer la couleur du faisceau! Essayez de le faire!",
     "Люминофор! С его помощью можно превратить свет одного цвета в свет другого. Попробуйте!"},
    {"TUT_BASICS_9",
     "Color Filters can only transmit photons of a specified color. All the other ones are absorbed by them.",
     "Le filtre de couleur ne transmettra que des photons de la même couleur. Tous les autres seront absorbés.",
     "Цветовые Фильтры пропускают только фотоны заданного цвета. Все остальные фотоны они поглощают."},
    {"TUT_BASICS_10",
     "Cool, it's a Lens! Depending on your Lens magnification, you can focus a beam of light on a point or spread it "
     "instead.",
     "Cool, c'est une lentille! Vous pouvez focaliser le flux de la lumière au bon endroit, ou au contraire, de le "
     "disperser en fonction de la force de la lentille.",
     "Здорово, это Линза! В зависимости от силы Линзы можно собрать луч света в точку или, наоборот, рассеять его."},
    {"TUT_BASICS_11",
     "Magnets attract or push back photons which appear in their field. Just change the force of the Magnet!",
     "Les aimants attirent ou repoussent les photons qui arrivent dans leur domaine. Il faut changer leur force!",
     "Магниты притягивают или отталкивают фотоны, попавшие в их поле. Просто измените силу Магнита!"},
    {"TUT_BASICS_12",
     "Now let's play with this Prism. Let's split the beam into three parts so that both Receivers would ignite.",
     "Maintenant, nous allons jouer avec le prisme. Divisons un faisceau laser en trois parties de telle manière que "
     "les deux récepteurs fonctionnent.",
     "А теперь поиграем с этой Призмой. Разделим луч на три части так, чтобы зажглись оба Приёмника."},
    {"TUT_BASICS_13",
     "One of these Receivers is sensitive to the amount of absorbed photons. If there are too many — it will break!",
     "L'un de ces récepteurs est sensible à la quantité des photons captables. Si la quantité est trop grande, le "
     "récepteur ne fonctionnera pas!",
     "Один из этих Приёмников чувствителен к количеству поглощённых фотонов. Если их слишком много — он сломается!"},
    {"TUT_BASICS_13_2",
     "Exactly, one of them is broken now. You can reboot it by removing surplus of light from it.",
     "Wow! Il semble, l'un des récepteurs est tombé en panne. Vous pouvez le redémarrer en enlevant l'excédent de la "
     "lumière de celle-ci.",
     "Так и есть, один из них сломался. Его можно перезапустить, убрав с него лишний свет."},
    {"TUT_BASICS_14",
     "This is a Director. It can change the direction of beams or concentrate them in the necessary area.",
     "C'est un directeur. Il peut changer le sens de la lumière ou de concentrer le flux de photons dans le bon "
     "endroit.",
     "Это Направитель. Он может менять направление лучей или собирать их в нужной области."},
    {"TUT_BASICS_15",
     "This Receiver needs more light! Try to adjust the Emitter's flux.",
     "Ce récepteur a besoin d'un peu plus de photons! Essayez de régler la luminosité de la source.",
     "Этому Приёмнику нужно больше света! Попробуйте настроить поток Излучателя."},
    {"TUT_BASICS_16",
     "This Receiver is sensitive to photon speed. Change it to the optimal value to make it to the next level!",
     "Ce récepteur est sensible à la vitesse des photons. Choisissez la vitesse souhaitée et accédez au niveau "
     "suivant!",
     "Этот Приёмник чувствителен к скорости фотонов. Подберите оптимальное значение, чтобы пройти на следующий "
     "уровень!"},
    {"TUT_BASICS_17",
     "An Accelerator allows you to change photon speed. Try to adjust it to the optimal level.",
     "L'accélérateur permet de modifier la vitesse des photons. Essayez de la modifier au niveau optimal!",
     "Ускоритель позволяет менять скорость фотонов. Попробуйте настроить его на оптимальный уровень."},
    {"TUT_BASICS_18",
     "A Stabiliser changes photon speed to a fixed value.",
     "Le stabilisateur fixe la vitesse du flux de photons.",
     "Стабилизатор приводит скорость фотонов к заданному значению."},
    {"AWARD_7", "SPEED OF LIGHT", nullptr, nullptr},
    {"AWARD_8", "ENLIGHTENED", nullptr, nullptr},
    {"UI_IOR_of_FRESNEL", nullptr, "Force de la lentille de Fresnel", nullptr},
    {"UI_IOR_of_FRESNELMIRROR", nullptr, "Courbure du miroir de Fresnel", nullptr},
    {"UI_Separator_of_PRISM", nullptr, "Séparation du prisme", nullptr},
};
// clang-format on

// The language constants that detect() may select, by constant name.
constexpr std::pair<const char*, const char*> LANGUAGE_CONSTANTS[] = {
    {"LANG_EN", "_en"},
    {"LANG_FR", "_fr"},
    {"LANG_RU", "_ru"},
};

// Returned in front of the id as ordinary text, so a caller can tell a failed lookup only by this
// prefix. An unknown id "FOO" comes back as "MISSING ID: FOO".
const char* const PLACEHOLDER = "MISSING ID: ";

// Full constant name (id + suffix) to text, built on first use.
const std::unordered_map<std::string, std::string>& table() {
    // A function-local static is initialised once, even if several threads make the first call
    // together. Building it on demand also lets code that runs during static initialisation look
    // texts up, since ROWS is constexpr and needs no start-up code of its own.
    static const std::unordered_map<std::string, std::string> map = [] {
        // Filled as a non-const local and then moved or constructed in place into the const map,
        // which nothing alters afterwards. That is what lets getStringByID() hold pointers to its
        // values.
        std::unordered_map<std::string, std::string> m;
        for (const Row& row : ROWS) {
            // The null check is required, because making a std::string from a null pointer is
            // undefined behaviour. A missing text leaves no key at all: AWARD_7 yields only
            // "AWARD_7_en". If an id were repeated in the array, emplace would keep the first
            // row's text and ignore the later one.
            if (row.en != nullptr) m.emplace(std::string(row.id) + "_en", row.en);
            // The suffixes written here must match those in LANGUAGE_CONSTANTS character for
            // character, since lookups join the id to the suffix taken from there. A mismatch
            // would make every text of that language look untranslated.
            if (row.fr != nullptr) m.emplace(std::string(row.id) + "_fr", row.fr);
            if (row.ru != nullptr) m.emplace(std::string(row.id) + "_ru", row.ru);
        }
        return m;
    }();
    return map;
}

}  // namespace

// Turns a language code into a suffix by building a constant name and searching for it. "fr"
// becomes "LANG_FR" and selects "_fr". The whole code has to match, so "fr-FR" becomes
// "LANG_FR-FR", finds nothing and ends in English, as do an empty code and any language without a
// pair in the list.
void Language::detect(std::string_view languageCode) {
    std::string key = "LANG_";
    // Upper-casing makes the match ignore case, so "ru", "Ru" and "RU" all give "LANG_RU". The
    // cast to unsigned char is needed because std::toupper is undefined for negative values other
    // than EOF, which a plain char above 127 may be.
    for (char c : languageCode) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Sends "xu" straight to the English default without consulting the list, so it would stay
    // English even if a matching pair were added there.
    if (languageCode != "xu") {
        for (const auto& [name, suffix] : LANGUAGE_CONSTANTS) {
            // Compares characters, not addresses, because key is a std::string.
            if (key == name) {
                // Returning here matters: falling through would reach the default at the end and
                // overwrite the language just chosen.
                setLang(suffix);
                return;
            }
        }
    }
    // Reached by every code that matched nothing, so detect() always leaves a language set.
    setLang(LANG_EN);
}

// Takes the suffix form, such as "_fr", not a code such as "fr", and stores it unchecked. With an
// unknown suffix such as "_de" the direct lookup misses for the ids in the array, and
// getStringByID() answers from its fallback languages instead.
void Language::setLang(const std::string& lang) { currentLang = lang; }

// Tries the current language first, then the languages in LANGUAGE_CONSTANTS order, then the
// placeholder. The result is a copy and is never empty, since empty texts are passed over and the
// placeholder has a fixed prefix. With "_ru" current, "AWARD_7" has no Russian text and gives
// "SPEED OF LIGHT"; "UI_IOR_of_FRESNEL" has neither Russian nor English and gives the French
// "Force de la lentille de Fresnel".
std::string Language::getStringByID(std::string_view id) {
    const auto& map = table();
    // Looks up one id and suffix pair and returns nullptr when there is no usable text. The
    // pointer leads into the static map, so it stays valid after the lambda returns and no string
    // is copied until a result is chosen.
    const auto text = [&map, id](std::string_view suffix) -> const std::string* {
        // The map is keyed by std::string, so both views are copied into a temporary key. This
        // also means the id need not be null-terminated.
        const auto it = map.find(std::string(id) + std::string(suffix));
        // An entry holding an empty text counts as missing, so the search moves on to another
        // language instead of showing a blank label.
        return it != map.end() && !it->second.empty() ? &it->second : nullptr;
    };
    // Without a current language even a known id gives the placeholder, for example "MISSING ID:
    // PLAY"; the fallback languages are not tried. The check must also come before currentLang is
    // dereferenced below.
    if (!currentLang) return PLACEHOLDER + std::string(id);
    if (const std::string* own = text(*currentLang)) return *own;
    // A text not translated yet reads better in English (or, failing that, in
    // the first language that has it) than as a placeholder; the placeholder
    // is left for ids no language knows.
    for (const auto& [name, suffix] : LANGUAGE_CONSTANTS) {
        // The order of LANGUAGE_CONSTANTS decides which language wins, so moving the English pair
        // from the front would change what untranslated texts show. The current language may be
        // tried a second time here, which simply misses again.
        if (const std::string* other = text(suffix)) return *other;
    }
    return PLACEHOLDER + std::string(id);
}

// Lists the ids in array order, including those with text in only some languages, such as AWARD_8.
// An id appearing here therefore does not mean that the current language has its own text for it.
const std::vector<std::string>& Language::ids() {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // returned reference. Later calls cost no allocation.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        for (const Row& row : ROWS) v.emplace_back(row.id);
        return v;
    }();
    return list;
}

// Gathers the texts of all languages row by row, in the order English, French, Russian. Unlike
// ids(), it builds a new vector on every call, which the caller owns.
std::vector<std::string> Language::allTexts() {
    std::vector<std::string> texts;
    for (const Row& row : ROWS) {
        for (const char* text : {row.en, row.fr, row.ru}) {
            // Skipping missing texts means a row adds between one and three entries, so a position
            // in the result cannot be converted back to an id or a language. Equal texts are kept:
            // the OPTIONS row adds "OPTIONS" twice, for English and French, before the Russian
            // text.
            if (text != nullptr) texts.emplace_back(text);
        }
    }
    return texts;
}

}  // namespace ui
