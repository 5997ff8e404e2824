// The voice file list and voice loading: the voice reaches the sound module (disound), whose
// phrases guidance speaks.
#include "apps/voicescheme.h"

#include "apps/screens.h"
#include "apps/main.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "platform/fwreset.h"
#include "platform/platform.h"
#include "platform/platsound.h"

#include <cstring>
#include <strings.h>

namespace {

// The lowest version accepted; higher ones are listed too.
constexpr int kVoiceVersion = 5;

struct Voice {
    char path[VOICESCHEME_PATH];
    char name[SPEECH_NAME_SIZE + 1];
    int language;
};
Voice s_voices[VOICESCHEME_MAX];
int s_count;

void forget()
{
    s_count = 0;
    std::memset(s_voices, 0, sizeof s_voices);
}

// Appends to the list, so both folders share the VOICESCHEME_MAX places and the one scanned first
// fills them first.
void scanFolder(const char *folder)
{
    char pattern[VOICESCHEME_PATH];
    main_safeSprintf(pattern, sizeof pattern, "%s\\*.dat", folder);
    OsFindEntry entry{};
    for (int more = os_findFirst(pattern, &entry) == 0; more && s_count < VOICESCHEME_MAX;
         more = os_findNext(&entry) == 0) {
        // The slot is claimed only by the increment at the end, so a file skipped on the way
        // leaves it free for the next one.
        Voice &v = s_voices[s_count];
        // Twice the stored size, so that a path too long for the slot can be measured. With the 16
        // characters of "a:\korvex\sound\", a file name of up to 111 characters fits.
        char path[VOICESCHEME_PATH * 2];
        int length = main_safeSprintf(path, sizeof path, "%s\\%s", folder, entry.name);
        if (length >= VOICESCHEME_PATH) continue; // a name that does not fit is no voice
        SpeechVersion version{};
        SpeechLanguage language{};
        char name[SPEECH_NAME_SIZE + 1] = {};
        if (!os_getSoundFileInfo(path, &version, &language, name)) continue;
        if (version.value < kVoiceVersion) {
            os_debugPrintf("voicescheme_scanForFiles(): Obsolete voice file: %s\n", path);
            continue;
        }
        main_safeStrncpy(v.path, path, sizeof v.path);
        std::memcpy(v.name, name, SPEECH_NAME_SIZE);
        v.name[SPEECH_NAME_SIZE] = '\0';
        v.language = language.value;
        ++s_count;
    }
    os_findClose();
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

int voicescheme_scanForFiles(int flags)
{
    // Each scan starts from an empty list, so indices and name pointers from an earlier scan no
    // longer hold.
    forget();
    if (flags & 1) scanFolder("a:\\korvex\\sound");
    if (flags & 4) scanFolder("b:\\korvex\\sound");
    return s_count;
}

const char *voicescheme_getFileName(int n) { return n >= 0 && n < s_count ? s_voices[n].path : ""; }
const char *voicescheme_getName(int n) { return n >= 0 && n < s_count ? s_voices[n].name : ""; }
int voicescheme_getLanguage(int n) { return n >= 0 && n < s_count ? s_voices[n].language : -1; }
int voicescheme_getCount() { return s_count; }

int voicescheme_find(const char *path)
{
    if (path == nullptr) return -1;
    // The card's names ignore case, and config.ini may name the file without its folder.
    for (int i = 0; i < s_count; ++i) {
        const char *slash = std::strrchr(s_voices[i].path, '\\');
        // Both "a:\korvex\sound\anna.dat" and "ANNA.DAT" find the same entry. With the same name
        // in both folders, a bare name gives the a: one, which is scanned first.
        if (strcasecmp(s_voices[i].path, path) == 0 || (slash != nullptr && strcasecmp(slash + 1, path) == 0)) return i;
    }
    return -1;
}

// Works from the path alone and does not need the file to be in the scanned list.
int voicescheme_load(const char *path, int enabled)
{
    if (path == nullptr || path[0] == '\0') return 0;
    char full[VOICESCHEME_PATH];
    if (std::strchr(path, '\\') == nullptr && std::strchr(path, ':') == nullptr)
        main_safeSprintf(full, sizeof full, "a:\\korvex\\sound\\%s", path);
    else main_safeStrncpy(full, path, sizeof full);
    SpeechVersion version{};
    SpeechLanguage language{};
    char name[SPEECH_NAME_SIZE + 1] = {};
    // The header is read before anything is changed, so an unreadable file leaves the current
    // voice and language in place.
    if (!os_getSoundFileInfo(full, &version, &language, name)) return 0;
    disound_setVoiceFile(full);
    // A language number past the known ones keeps the current guidance language, but the voice is
    // still loaded.
    if (language.value < LA_LANGUAGE_COUNT) la_setLanguage(language.value);
    poientry_loadPoiTypes(1);
    int loaded = disound_loadVoiceFile();
    // Applied even when loading failed; the result reports the load alone.
    disound_setEnabled(enabled);
    return loaded;
}
