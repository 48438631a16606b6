/*
 * Runs a walk step by step against a World and has a Judge compare the state before and after each
 * one, stopping at the first failure. Chosen and recorded walks share one loop, so a failure found
 * by a generated walk is judged by the same rules when it is replayed. The small builders make the
 * steps, and the functions at the end turn steps or a finished walk into text: a description for a
 * person, source for a fixed case, or a console script.
 */
#include "brochure/walk/Walk.h"

#include "brochure/walk/Judge.h"
#include "brochure/walk/World.h"

namespace walk {

namespace {

// With `recorded` null the world chooses up to `length` steps from the seed; otherwise the
// recorded steps are taken in order and `length` is not used. The result carries the steps taken,
// the script and, on failure, two texts: `failure` with the step's number, and `finding` without
// it, so that the same fault can be recognised in a shorter walk where its step has moved.
Walked walked(Catalogue catalogue, std::uint64_t seed, const std::vector<Step>* recorded, std::size_t length,
    std::chrono::steady_clock::time_point stopAt = std::chrono::steady_clock::time_point::max())
{
    World world(catalogue, seed);
    Judge judge(world);
    Walked result;
    // Read before any step, since the first verdict needs a state to compare with. A world already
    // in trouble here ends the walk with no steps but still with a finding and its script.
    Snapshot before = judge.read();
    if (world.problem()) {
        result.failure = "antes del primer paso: " + *world.problem();
        result.finding = *result.failure;
        result.script = world.script();
        return result;
    }
    for (std::size_t index = 0; index < (recorded ? recorded->size() : length); ++index) {
        // The time limit is looked at only from the second step on, so a walk with a length above
        // zero attempts at least one step even when `stopAt` has passed. A step under way is not
        // interrupted.
        if (index > 0 && std::chrono::steady_clock::now() >= stopAt) {
            result.cutShort = true;
            break;
        }
        Step step;
        if (recorded) {
            step = (*recorded)[index];
            // Both conditions matter: a recorded step that fails while the world still counts the
            // walk as followed goes on to the verdict, which may name it as the failure. Only one
            // that leaves the recording ends the replay here, without being added to the steps.
            if (!world.takeRecordedStep(step) && !world.followed()) {
                result.followed = false;
                break;
            }
        } else {
            std::optional<Step> chosen = world.takeChosenStep(judge);
            if (!chosen) {
                // No step and no problem named is a failure too, so a fixed text stands in and the
                // finding is still filled.
                result.finding = world.problem().value_or("no se pudo dar ningún paso");
                result.failure = "paso " + std::to_string(index + 1) + ": " + result.finding;
                break;
            }
            step = *chosen;
        }
        result.steps.push_back(step);
        // A recorded step that could not be taken says nothing; a chosen one that could not is a
        // failure, which the verdict names.
        if (recorded && !world.followed()) {
            result.followed = false;
            break;
        }
        Snapshot after = judge.read();
        std::optional<std::string> why = judge.verdict(step, before, after);
        if (why) {
            result.failure = "paso " + std::to_string(index + 1) + " (" + describe(step) + "): " + *why;
            // Only the first line of the verdict identifies the failure; the lines below it stay
            // in `failure`. A verdict of «A», a line break and «B» gives the finding «A», and one
            // without a break is taken whole, as substr accepts npos as a length.
            result.finding = why->substr(0, why->find('\n'));
            break;
        }
        // The state after this step is the next one's starting point, so each verdict covers the
        // effect of a single step and the state is read once a step.
        before = std::move(after);
    }
    result.script = world.script();
    return result;
}

// Quotes the text as a C++ string literal. Commands hold a typed return as a backslash and an n,
// two characters, so the backslash has to be doubled for the compiled literal to give the same two
// back.
std::string escapedForSource(const std::string& text)
{
    std::string escaped;
    for (char character : text) {
        if (character == '\\' || character == '"')
            escaped += '\\';
        escaped += character;
    }
    return '"' + escaped + '"';
}

Step stepOf(StepKind kind)
{
    Step step;
    step.kind = kind;
    return step;
}

// `row` serves several kinds: the name a draft or copy is kept under, the row to open or send, or,
// for catalogueRetires, what the catalogue withdraws.
Step stepWithRow(StepKind kind, std::string name)
{
    Step step = stepOf(kind);
    step.row = std::move(name);
    return step;
}

Step stepOnControl(StepKind kind, std::string section, std::string control, std::vector<std::string> commands)
{
    Step step = stepOf(kind);
    step.section = std::move(section);
    step.control = std::move(control);
    step.commands = std::move(commands);
    return step;
}

}

const char* nameOf(Catalogue catalogue)
{
    switch (catalogue) {
    case Catalogue::local:
        return "el catálogo del servidor local";
    case Catalogue::kindsApart:
        return "el catálogo de clases distintas en todo";
    case Catalogue::threeBrands:
        return "el catálogo de cartas de cervezas de 3 marcas";
    }
    return "";
}

Step look(std::string section)
{
    Step step = stepOf(StepKind::look);
    step.section = std::move(section);
    return step;
}

Step lookEverySection()
{
    return stepOf(StepKind::lookEverySection);
}

// May be built with an empty control and no commands and filled in while the step is carried out;
// describe then shows «(nada)» for a control still empty.
Step change(std::string section, std::string control, std::vector<std::string> commands)
{
    return stepOnControl(StepKind::change, std::move(section), std::move(control), std::move(commands));
}

Step browse(std::string section, std::string control, std::vector<std::string> commands)
{
    return stepOnControl(StepKind::browse, std::move(section), std::move(control), std::move(commands));
}

Step changeKind(int menuKind)
{
    Step step = stepOf(StepKind::changeKind);
    step.menuKind = menuKind;
    return step;
}

Step send()
{
    return stepOf(StepKind::send);
}

Step keepOffline()
{
    return stepOf(StepKind::keepOffline);
}

Step placeRow(std::string name)
{
    return stepWithRow(StepKind::placeRow, std::move(name));
}

Step keepAs(std::string name)
{
    return stepWithRow(StepKind::keepAs, std::move(name));
}

Step reopen(std::string name)
{
    return stepWithRow(StepKind::reopen, std::move(name));
}

Step copyPlaced(std::string name)
{
    return stepWithRow(StepKind::copyPlaced, std::move(name));
}

Step restart()
{
    return stepOf(StepKind::restart);
}

Step catalogueUpdate()
{
    return stepOf(StepKind::catalogueUpdate);
}

Step catalogueRetires(std::string what)
{
    return stepWithRow(StepKind::catalogueRetires, std::move(what));
}

Step keepAndReopen(std::string name)
{
    return stepWithRow(StepKind::keepAndReopen, std::move(name));
}

Step sendAndCopy(std::string name)
{
    return stepWithRow(StepKind::sendAndCopy, std::move(name));
}

Step keepAndOpenElsewhere(std::string name)
{
    return stepWithRow(StepKind::keepAndOpenElsewhere, std::move(name));
}

// Counts leading spaces: two before the first other character give 2. A line of spaces alone
// counts its whole length, and an empty one gives 0.
std::size_t depthOf(const std::string& line)
{
    const std::size_t depth = line.find_first_not_of(' ');
    return depth == std::string::npos ? line.size() : depth;
}

std::string describe(const Step& step)
{
    // Each command follows a space and ends in a semicolon, so two read as « tap a; tap b;» after
    // the colon.
    const auto lines = [&step] {
        std::string text;
        for (const std::string& line : step.commands)
            text += " " + line + ";";
        return text;
    };
    switch (step.kind) {
    case StepKind::look:
        return "mirar " + step.section;
    case StepKind::lookEverySection:
        return "mirar todas las secciones";
    case StepKind::change:
        return "cambiar " + (step.control.empty() ? std::string("(nada)") : step.control) + " en " + step.section + ":" + lines();
    case StepKind::browse:
        return "llevar " + (step.control.empty() ? std::string("(nada)") : step.control) + " a otro valor y devolverlo en " + step.section
            + ":" + lines();
    case StepKind::changeKind:
        return "otra clase: " + std::to_string(step.menuKind);
    case StepKind::send:
        return "enviar";
    case StepKind::keepOffline:
        return "enviar sin red";
    case StepKind::placeRow:
        return "enviar la fila «" + step.row + "» de «Pedidos»";
    case StepKind::keepAs:
        return "guardar como «" + step.row + "»";
    case StepKind::reopen:
        return "abrir «" + step.row + "» desde «Pedidos»";
    case StepKind::copyPlaced:
        return "copiar el último pedido realizado como «" + step.row + "» y abrir la copia";
    case StepKind::restart:
        return "reiniciar";
    case StepKind::catalogueUpdate:
        return "reiniciar con el catálogo actualizado";
    case StepKind::catalogueRetires:
        return "reiniciar con un catálogo que retira " + step.row;
    case StepKind::keepAndReopen:
        return "guardar como «" + step.row + "» y abrirla desde «Pedidos»";
    case StepKind::sendAndCopy:
        return "enviar y, realizado, copiarlo como «" + step.row + "» y abrir la copia";
    case StepKind::keepAndOpenElsewhere:
        return "guardar como «" + step.row + "» y abrir su borrador de la nube desde «Pedidos» en el otro dispositivo";
    }
    return {};
}

Walked generatedWalk(Catalogue catalogue, std::uint64_t seed, std::size_t length, std::chrono::steady_clock::time_point stopAt)
{
    return walked(catalogue, seed, nullptr, length, stopAt);
}

// The seed is a mere filler, since the steps come from the list, and no time limit is passed: a
// caller with a deadline has to check it between replays.
Walked replayedWalk(Catalogue catalogue, const std::vector<Step>& steps)
{
    return walked(catalogue, 0, &steps, steps.size());
}

// Writes the steps as C++ source that calls the builders above, so the names here must stay equal
// to theirs. A single send on the local catalogue becomes {Catalogue::local, { then send(), on its
// own line, then }}. The comma after the last step is allowed in a braced list.
std::string asFixedCase(Catalogue catalogue, const std::vector<Step>& steps)
{
    // Indexed by the enumerator's numeric value, so the order has to match that of Catalogue, and
    // a new catalogue needs its name added here or the index runs past the end.
    const char* const names[] = {"local", "kindsApart", "threeBrands"};
    std::string text = std::string("{Catalogue::") + names[static_cast<int>(catalogue)] + ", {";
    for (const Step& step : steps) {
        text += "\n    ";
        const auto onControl = [&](const char* name) {
            text += std::string(name) + "(" + escapedForSource(step.section) + ", " + escapedForSource(step.control) + ", {";
            for (std::size_t index = 0; index < step.commands.size(); ++index)
                text += (index ? ", " : "") + escapedForSource(step.commands[index]);
            text += "})";
        };
        switch (step.kind) {
        case StepKind::look:
            text += "look(" + escapedForSource(step.section) + ")";
            break;
        case StepKind::lookEverySection:
            text += "lookEverySection()";
            break;
        case StepKind::change:
            onControl("change");
            break;
        case StepKind::browse:
            onControl("browse");
            break;
        case StepKind::changeKind:
            text += "changeKind(" + std::to_string(step.menuKind) + ")";
            break;
        case StepKind::send:
            text += "send()";
            break;
        case StepKind::keepOffline:
            text += "keepOffline()";
            break;
        case StepKind::placeRow:
            text += "placeRow(" + escapedForSource(step.row) + ")";
            break;
        case StepKind::keepAs:
            text += "keepAs(" + escapedForSource(step.row) + ")";
            break;
        case StepKind::reopen:
            text += "reopen(" + escapedForSource(step.row) + ")";
            break;
        case StepKind::copyPlaced:
            text += "copyPlaced(" + escapedForSource(step.row) + ")";
            break;
        case StepKind::restart:
            text += "restart()";
            break;
        case StepKind::catalogueUpdate:
            text += "catalogueUpdate()";
            break;
        case StepKind::catalogueRetires:
            text += "catalogueRetires(" + escapedForSource(step.row) + ")";
            break;
        case StepKind::keepAndReopen:
            text += "keepAndReopen(" + escapedForSource(step.row) + ")";
            break;
        case StepKind::sendAndCopy:
            text += "sendAndCopy(" + escapedForSource(step.row) + ")";
            break;
        case StepKind::keepAndOpenElsewhere:
            text += "keepAndOpenElsewhere(" + escapedForSource(step.row) + ")";
            break;
        }
        text += ",";
    }
    return text + "\n}}";
}

// Uses the lines the world recorded, not the steps, so a walk that failed before or during a step
// still gives the commands that led there. Signing in and hiding the notifications come before
// them, and quit closes the script.
std::string asConsoleScript(Catalogue catalogue, const Walked& walked)
{
    std::string text;
    // Any catalogue but the local one needs its data file named first, ahead of the sign-in.
    if (catalogue != Catalogue::local)
        text += std::string("#devserver --fixture catalogue.json=") + dataFile(catalogue) + "\n";
    text += "type emailTextField demo@velko.test\ntype passwordTextField velko-demo\ntap loginButton\nwait 20\ntap hideNotifications\n";
    for (const std::string& line : walked.script)
        text += line + "\n";
    return text + "quit\n";
}

}
