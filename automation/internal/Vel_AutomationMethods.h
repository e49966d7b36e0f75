// The table of methods the automation server answers: a name, its overloads, and for each a
// parameter list that decides from the JSON types whether a call fits, with the parameters'
// names, defaults and bounds and a summary, which the server gives as its own description.
// Adding a toolkit function is one line: methods.add("name", &function, {"text", ...}, "...").
#pragma once

#include "Vel_AutomationExport.h"
#include "Vel_AutomationValues.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Vel_Automation {

// One parameter as the protocol describes it: a name, a default that a shorter call takes, and
// for counts and times the largest value accepted (0: the type's own range).
struct VEL_AUTOMATION_EXPORT Parameter {
    Parameter(const char* parameterName) : name(QString::fromLatin1(parameterName)) {}
    explicit Parameter(const QString& parameterName) : name(parameterName) {}
    Parameter(const char* parameterName, const QJsonValue& byDefault, qint64 atMost = 0)
        : name(QString::fromLatin1(parameterName)), defaultValue(byDefault), maximum(atMost) {}
    static Parameter bounded(const char* parameterName, qint64 atMost) {
        return Parameter(parameterName, QJsonValue(QJsonValue::Undefined), atMost);
    }

    QString name;
    // Undefined: the parameter must be given.
    QJsonValue defaultValue = QJsonValue(QJsonValue::Undefined);
    qint64 maximum = 0;
};

// When a result is a failure, as clients read it: false, a negative code, null, or a state text
// other than "True" and "False". Never for predicates and values.
enum class Failure { ByType, Never, False, Negative, Null, StateText };

// The longest text a parameter takes: a hierarchy name, a path, typed text, in UTF-16 units.
constexpr int kMaxTextLength = 64 * 1024;

class VEL_AUTOMATION_EXPORT Vel_AutomationMethods {
public:
    // False when the parameters do not fit this overload, with what did not fit in `why`;
    // nothing was called then. `overBound` tells a value over its bound from a wrong type.
    struct Misfit {
        QString why;
        QString parameter;
        QString wanted;
        bool overBound = false;
    };
    using Invoker =
        std::function<bool(const QJsonArray& params, QJsonValue& result, Misfit& misfit)>;

    enum class Outcome { Done, UnknownMethod, WrongParameters };

    // Every method of the protocol: the toolkit's exported functions, version and screenshot.
    static const Vel_AutomationMethods& standard();

    // An overload with parameters named arg1, arg2, ... and no description.
    template <class R, class... A> void add(const QString& name, R (*function)(A...)) {
        QVector<Parameter> parameters;
        for (std::size_t i = 0; i < sizeof...(A); ++i)
            parameters.append(Parameter(QString("arg%1").arg(i + 1)));
        add<R, A...>(name, function, parameters, QString());
    }

    // An overload with named parameters (defaults only at the end) and a one-line summary.
    template <class R, class... A>
    void add(const QString& name, R (*function)(A...), const QVector<Parameter>& parameters,
             const QString& summary, Failure failure = Failure::ByType) {
        Q_ASSERT(parameters.size() == static_cast<int>(sizeof...(A)));
        Description description;
        description.family = family_;
        description.summary = summary;
        description.parameters = parameters;
        description.types = QStringList{QString::fromLatin1(Arg<std::decay_t<A>>::kName)...};
        description.result = resultName<R>();
        description.failure = failure == Failure::ByType ? failureOf<R>() : failure;
        addOverload(
            name, description,
            [function, parameters](const QJsonArray& params, QJsonValue& out, Misfit& misfit) {
                return invoke<R, A...>(function, parameters, params, out, misfit,
                                       std::index_sequence_for<A...>{});
            });
    }

    // The family that the overloads added from now on belong to ("keyboard", "menus").
    void setFamily(const QString& family) { family_ = family; }

    bool has(const QString& name) const { return methods_.contains(name); }
    QStringList names() const { return methods_.keys(); }
    // "(text, button)" for each overload of `name`.
    QStringList signatures(const QString& name) const;
    // Every overload as {name, family, summary, parameters: [{name, type, default, maximum}],
    // result, failure}, in name order, overloads in the order they are tried.
    QJsonArray describe() const;

    // Runs the first overload of `name` that the parameters fit; on WrongParameters `misfit`
    // says what did not fit.
    Outcome call(const QString& name, const QJsonArray& params, QJsonValue& result,
                 Misfit* misfit = nullptr) const;

private:
    struct Description {
        QString family;
        QString summary;
        QVector<Parameter> parameters;
        QStringList types;
        QString result;
        Failure failure = Failure::Never;
    };
    struct Overload {
        Description description;
        Invoker invoker;
    };

    void addOverload(const QString& name, const Description& description, Invoker invoker);

    template <class R> static QString resultName() {
        if constexpr (std::is_void_v<R>)
            return QStringLiteral("nothing");
        else
            return QString::fromLatin1(Result<std::decay_t<R>>::kName);
    }
    template <class R> static Failure failureOf() {
        if constexpr (std::is_same_v<std::decay_t<R>, bool>)
            return Failure::False;
        else if constexpr (std::is_same_v<std::decay_t<R>, QWidget*>)
            return Failure::Null;
        else
            return Failure::Never;
    }

    static bool misfits(Misfit& misfit, const Parameter& parameter, const char* type, int index,
                        const QString& why, bool overBound = false);

    template <class T>
    static bool readParameter(const QJsonValue& value, typename Arg<T>::Stored& stored,
                              const Parameter& parameter, int index, Misfit& misfit) {
        if (!Arg<T>::read(value, stored))
            return misfits(misfit, parameter, Arg<T>::kName, index,
                           QString("must be %1").arg(QString::fromLatin1(Arg<T>::kName)));
        if constexpr (std::is_integral_v<typename Arg<T>::Stored> &&
                      !std::is_same_v<typename Arg<T>::Stored, bool>) {
            if (parameter.maximum > 0 && static_cast<qint64>(stored) > parameter.maximum)
                return misfits(misfit, parameter, Arg<T>::kName, index,
                               QString("is %1, over its bound %2")
                                   .arg(static_cast<qint64>(stored))
                                   .arg(parameter.maximum),
                               true);
        }
        if constexpr (std::is_same_v<T, ScreenPoint>) {
            const QString off = offScreenReason(stored.point);
            if (!off.isEmpty())
                return misfits(misfit, parameter, Arg<T>::kName, index, off, true);
        }
        if constexpr (std::is_same_v<typename Arg<T>::Stored, QString> ||
                      std::is_same_v<typename Arg<T>::Stored, QByteArray>) {
            if (value.toString().size() > kMaxTextLength)
                return misfits(misfit, parameter, Arg<T>::kName, index,
                               QString("is %1 characters long, over its bound %2")
                                   .arg(value.toString().size())
                                   .arg(kMaxTextLength),
                               true);
        }
        return true;
    }

    template <class R, class... A, std::size_t... I>
    static bool invoke(R (*function)(A...), const QVector<Parameter>& parameters,
                       const QJsonArray& given, QJsonValue& out, Misfit& misfit,
                       std::index_sequence<I...>) {
        const int arity = static_cast<int>(sizeof...(A));
        if (given.size() > arity) {
            misfit.why =
                QString("takes at most %1 parameters, %2 given").arg(arity).arg(given.size());
            return false;
        }
        QJsonArray params = given;
        for (int i = params.size(); i < arity; ++i) {
            if (parameters.at(i).defaultValue.isUndefined()) {
                misfit.parameter = parameters.at(i).name;
                misfit.why =
                    QString("parameter %1 (%2) is missing").arg(i + 1).arg(misfit.parameter);
                return false;
            }
            params.append(parameters.at(i).defaultValue);
        }
        std::tuple<typename Arg<std::decay_t<A>>::Stored...> stored;
        bool fits = true;
        ((fits = fits &&
                 readParameter<std::decay_t<A>>(params.at(static_cast<int>(I)), std::get<I>(stored),
                                                parameters.at(I), static_cast<int>(I), misfit)),
         ...);
        if (!fits)
            return false;
        if constexpr (std::is_void_v<R>) {
            function(Arg<std::decay_t<A>>::get(std::get<I>(stored))...);
            out = QJsonValue();
        } else {
            out = Result<std::decay_t<R>>::write(
                function(Arg<std::decay_t<A>>::get(std::get<I>(stored))...));
        }
        (void)stored;
        (void)parameters;
        return true;
    }

    QMap<QString, QVector<Overload>> methods_;
    QString family_;
};

} // namespace Vel_Automation
