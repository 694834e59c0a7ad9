/*
 * Keeps the registered modules of the program and answers lookups over what they bring.
 * Registration lets a module fill in its own record, which is then stored by name; the lookups
 * walk these records and return pointers into them. Such a pointer is valid only until its module
 * is replaced or unregistered. Per-sample results use the same registry to create their objects on
 * first request. Nothing here locks, so calls that change the registry must not overlap with
 * others.
 */
#include "moduleseam/Module.h"

#include <algorithm>

namespace {

struct St_Registry {
    std::vector<std::unique_ptr<St_Module>> Modules;
    uint64_t Generation = 0;
};

// A function-local static is built on first use, so modules can register even while other static
// objects are being initialised.
St_Registry &Registry()
{
    static St_Registry registry;
    return registry;
}

// Modules are searched from last to first, but the items inside one module from first to last.
// pick must return a reference to the module's own list; with a copy, the returned pointer would
// dangle.
template <class T, class Pick, class Match> const T *FindIn(Pick pick, Match match)
{
    // The module registered last wins.
    const auto &modules = Registry().Modules;
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
        for (const T &item : pick(**it))
            if (match(item))
                return &item;
    return nullptr;
}

// Goes in registration order, the reverse of FindIn, and keeps duplicates from different modules.
template <class T, class Pick> std::vector<const T *> CollectAll(Pick pick)
{
    std::vector<const T *> all;
    for (const auto &module : Registry().Modules)
        for (const T &item : pick(*module))
            all.push_back(&item);
    return all;
}

} // namespace

void RegisterModule(TModuleRegistration registration)
{
    auto module = std::make_unique<St_Module>();
    // The module must fill its record first, since the name compared below comes from it.
    registration(*module);
    auto &modules = Registry().Modules;
    auto same = std::find_if(modules.begin(), modules.end(),
                             [&](const std::unique_ptr<St_Module> &m) { return m->Name == module->Name; });
    // A module with a known name takes over the old one's place, and so its rank: after A, B and
    // again A the order is still A, B, and B wins a shared key. The old record is destroyed, along
    // with the definitions in it.
    if (same != modules.end())
        *same = std::move(module);
    else
        modules.push_back(std::move(module));
    // Goes up on each registration, including a replacement, so a caller that keeps the number can
    // tell when its lookups are out of date.
    ++Registry().Generation;
}

void RegisterModules(std::initializer_list<TModuleRegistration> registrations)
{
    for (TModuleRegistration registration : registrations)
        RegisterModule(registration);
}

bool UnregisterModule(const std::string &name)
{
    auto &modules = Registry().Modules;
    auto it = std::find_if(modules.begin(), modules.end(),
                           [&](const std::unique_ptr<St_Module> &m) { return m->Name == name; });
    // An unknown name leaves the generation as it was.
    if (it == modules.end())
        return false;
    modules.erase(it);
    ++Registry().Generation;
    return true;
}

// Creates the result on first request and keeps it, so later calls with the key return the same
// object. Without a usable definition nothing is stored, and a later call can succeed once the
// module is registered.
ISampleResult *ClSampleResults::Get(const std::string &key)
{
    for (auto &[name, result] : m_items)
        if (name == key)
            return result.get();
    const St_SampleResultDef *def = FindRegisteredSampleResult(key);
    if (!def || !def->Make)
        return nullptr;
    m_items.emplace_back(key, def->Make());
    return m_items.back().second.get();
}

void ClSampleResults::Reset()
{
    // Entries stay in the list and are reset in place, so pointers handed out earlier remain
    // valid. The test is needed because Set accepts a null result.
    for (auto &item : m_items)
        if (item.second)
            item.second->Reset();
}

// Unlike Get, this never creates a result; null means there is none yet.
const ISampleResult *ClSampleResults::Find(const std::string &key) const
{
    for (const auto &[name, result] : m_items)
        if (name == key)
            return result.get();
    return nullptr;
}

void ClSampleResults::Set(const std::string &key, std::unique_ptr<ISampleResult> result)
{
    for (auto &[name, held] : m_items)
        if (name == key) {
            // The former result is destroyed here, which ends the life of pointers obtained from
            // Get or Find.
            held = std::move(result);
            return;
        }
    m_items.emplace_back(key, std::move(result));
}

std::vector<const St_Module *> RegisteredModules()
{
    std::vector<const St_Module *> all;
    for (const auto &module : Registry().Modules)
        all.push_back(module.get());
    return all;
}

uint64_t ModuleRegistryGeneration() { return Registry().Generation; }

const St_AnalysisTypeDef *FindRegisteredAnalysisType(int32_t number)
{
    return FindIn<St_AnalysisTypeDef>([](const St_Module &m) -> const auto & { return m.AnalysisTypes; },
                                      [&](const St_AnalysisTypeDef &t) { return t.Number == number; });
}

const St_StageDef *FindRegisteredStage(int32_t stage)
{
    return FindIn<St_StageDef>([](const St_Module &m) -> const auto & { return m.Stages; },
                               [&](const St_StageDef &s) { return s.Number == stage; });
}

const St_StageViewDef *FindRegisteredStageView(int32_t stage)
{
    return FindIn<St_StageViewDef>([](const St_Module &m) -> const auto & { return m.Views.StageViews; },
                                   [&](const St_StageViewDef &v) { return v.Stage == stage; });
}

const St_ProjectAnalysisDef *FindRegisteredProjectAnalysis(const std::string &name)
{
    return FindIn<St_ProjectAnalysisDef>([](const St_Module &m) -> const auto & { return m.ProjectAnalyses; },
                                         [&](const St_ProjectAnalysisDef &a) { return a.Name == name; });
}

const St_PrintFormDef *FindRegisteredPrintForm(int32_t stage)
{
    return FindIn<St_PrintFormDef>([](const St_Module &m) -> const auto & { return m.Views.PrintForms; },
                                   [&](const St_PrintFormDef &f) { return f.Stage == stage; });
}

const St_SampleResultDef *FindRegisteredSampleResult(const std::string &key)
{
    return FindIn<St_SampleResultDef>([](const St_Module &m) -> const auto & { return m.SampleResults; },
                                      [&](const St_SampleResultDef &r) { return r.Key == key; });
}

// Returns -1 when no module brings a stage, so that adding one gives a count of 0.
int32_t LastRegisteredStage()
{
    int32_t last = -1;
    for (const St_StageDef *stage : CollectAll<St_StageDef>([](const St_Module &m) -> const auto & { return m.Stages; }))
        last = std::max(last, stage->Number);
    return last;
}

std::vector<const St_ChunkDef *> RegisteredChunks()
{
    return CollectAll<St_ChunkDef>([](const St_Module &m) -> const auto & { return m.Chunks; });
}

std::vector<const St_SettingsSectionDef *> RegisteredSettingsSections()
{
    return CollectAll<St_SettingsSectionDef>([](const St_Module &m) -> const auto & { return m.SettingsSections; });
}

std::vector<const St_ModuleAction *> RegisteredActions()
{
    return CollectAll<St_ModuleAction>([](const St_Module &m) -> const auto & { return m.Views.Actions; });
}

std::vector<const St_PipelineHookDef *> RegisteredPipelineHooks(En_PipelinePoint point)
{
    std::vector<const St_PipelineHookDef *> hooks =
        CollectAll<St_PipelineHookDef>([](const St_Module &m) -> const auto & { return m.PipelineHooks; });
    // Drops hooks for other points and those without a function, so callers can run what remains
    // unchecked, in registration order.
    std::erase_if(hooks, [point](const St_PipelineHookDef *hook) { return hook->Point != point || !hook->Run; });
    return hooks;
}

// The list is gathered before the first hook runs, so a module registered by a hook takes part
// from the next run on. A hook must not replace or unregister a module, because the list points
// into the modules' records.
void RunPipelineHooks(En_PipelinePoint point, const St_PipelineContext &context)
{
    for (const St_PipelineHookDef *hook : RegisteredPipelineHooks(point))
        hook->Run(context);
}
