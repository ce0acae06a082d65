#pragma once

#include <functional>

#include <QList>

#include "widgets/Prompts.h"

// Answers prompts from a script (Yes/No/Ok in order; the default answer once the script runs out)
// and records every prompt shown.
class FakePrompts final : public Prompts
{
public:
    Answer ask(const Prompt& prompt) override
    {
        shown.append(prompt);
        if (onAsk) {
            onAsk(prompt);
        }
        if (!answers.isEmpty()) {
            return answers.takeFirst();
        }
        return prompt.buttons == Buttons::YesNo ? prompt.defaultAnswer : Answer::Ok;
    }

    QList<Answer> answers;
    QList<Prompt> shown;
    std::function<void(const Prompt&)> onAsk;
};
