/*
 * Obtains the key for a run and refuses an unusable one. ObtainKey picks a single source, the
 * named key file or standard input before the terminal, and puts what was read through KeyProblem.
 * The helpers return either the key or a finished UsageError, which goes up to the caller
 * unchanged.
 */
#include "cli/KeyInput.h"

#include "cli/KeySources.h"
#include "cli/KeyText.h"
#include "cli/Usage.h"

#include <memory>
#include <optional>

namespace {

std::variant<KeyText, UsageError> ReadKeySource(const std::string& keyFile)
{
    // Only the exact name "-" means standard input; "./-" goes to ReadKeyFile.
    if (keyFile == "-") {
        const KeyRead read = ReadStandardInput();
        if (const KeyText* key = std::get_if<KeyText>(&read))
            return *key;
        return UsageError{"cannot read the key from standard input: " + std::get<std::string>(read), false};
    }
    const KeyRead read = ReadKeyFile(keyFile);
    if (const KeyText* key = std::get_if<KeyText>(&read))
        return *key;
    return UsageError{"cannot read key file " + Quoted(keyFile) + ": " + std::get<std::string>(read), false};
}

std::variant<KeyText, UsageError> AskAtTerminal(Command command)
{
    std::variant<std::unique_ptr<KeyPrompt>, std::string> opened = OpenKeyPrompt();
    if (const std::string* problem = std::get_if<std::string>(&opened))
        return UsageError{*problem, false};
    // opened keeps ownership, so the prompt lives through both questions and is destroyed on every
    // return.
    KeyPrompt& terminal = *std::get<std::unique_ptr<KeyPrompt>>(opened);

    const KeyRead read = terminal.Ask("Key: ");
    if (const std::string* error = std::get_if<std::string>(&read))
        return UsageError{*error, false};
    const KeyText& key = std::get<KeyText>(read);
    if (command != Command::encrypt)
        return key;
    // A key that cannot be used is refused before it is typed a second time.
    if (std::optional<std::string> problem = KeyProblem(command, key))
        return UsageError{*problem, false};

    const KeyRead repeated = terminal.Ask("Repeat key: ");
    if (const std::string* error = std::get_if<std::string>(&repeated))
        return UsageError{*error, false};
    if (!(std::get<KeyText>(repeated) == key))
        return UsageError{"the keys do not match", false};
    return key;
}

} // namespace

std::variant<std::string, UsageError> ObtainKey(const RunRequest& request)
{
    std::variant<KeyText, UsageError> source;
    if (request.keyFile) {
        source = ReadKeySource(*request.keyFile);
    } else if (StandardInputIsTerminal()) {
        source = AskAtTerminal(request.command);
    } else {
        // Piped input is not taken as a key unless "-" asked for it. This is the one refusal here
        // that keeps the --help hint.
        return UsageError{"no key: give it with --key-file FILE (\"-\" reads standard input), "
                          "or run at a terminal to be asked for it"};
    }

    if (const UsageError* error = std::get_if<UsageError>(&source))
        return *error;
    const KeyText& key = std::get<KeyText>(source);
    // Needed although AskAtTerminal checks too: that check covers only encrypt at the terminal,
    // this one also decrypt and keys from a file or standard input.
    if (std::optional<std::string> problem = KeyProblem(request.command, key))
        return UsageError{*problem, false};
    return key.head;
}
