#pragma once
// DataController<T>: the one controller of a record type. It picks the saver by SaveType, makes
// sure it has been initialised, and offers the saver's operations on the caller's thread or on a
// worker thread.
//
// Contract:
//   - Instance() creates the controller on first access; it lives for the rest of the run.
//   - Initialize installs a saver once; a second call only writes the information line
//     "DataController is already initialized.". ForceInitialize replaces the saver but does not
//     mark the controller initialised, so the first operation after it still installs a JSON
//     saver (with the information line "DataController is not initialized, initializing with Json
//     save type"). The save type thus defaults to JSON.
//   - The saver follows the engine's data folder: when an operation finds the folder changed since
//     the saver was made (the engine was restarted on another folder), it makes a new saver of the
//     same kind for the folder of now, so no record goes to a stale folder.
//   - Save, Load and Delete pass the saver's failures on to the caller.
//   - SaveConcurrent and LoadConcurrent start one thread each and wait for it to end, so they
//     spare the caller no waiting. A failure in the worker never reaches the caller: it is
//     written as the error line "Concurrent data operation failed: " + reason (after any line of
//     the saver's own), SaveConcurrent returns normally and LoadConcurrent answers a fresh record
//     that has not been through Init().
//   - With a save type outside SaveType a fresh controller has no saver; its operations then write
//     the error line "DataController has no saver: initialize it with Binary or Json", Save and
//     Delete do nothing and Load answers a fresh record that has not been through Init().
// Nothing is locked: the controller is not for two threads at once.

#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "toolkit/persistence/BinarySaver.h"
#include "toolkit/persistence/IData.h"
#include "toolkit/persistence/ISaver.h"
#include "toolkit/persistence/JsonSaver.h"
#include "toolkit/persistence/SaveType.h"

namespace EngineExtensions {

template <DataRecord T>
class DataController {
 public:
  static DataController& Instance() {
    static DataController instance;
    return instance;
  }

  DataController(const DataController&) = delete;
  DataController& operator=(const DataController&) = delete;

  void Initialize(SaveType saveType) {
    if (isInitialized) {
      engine::Log::Info("DataController is already initialized.");
      return;
    }
    isInitialized = true;
    InitSaver(saveType);
  }

  void ForceInitialize(SaveType saveType) { InitSaver(saveType); }

  void Save(const T* data) {
    InitializationCheck();
    if (ISaver<T>* saver = Saver()) saver->Save(data);
  }
  void Save(const T& data) { Save(&data); }

  T Load() {
    InitializationCheck();
    ISaver<T>* saver = Saver();
    return saver ? saver->Load() : T{};
  }

  void Delete() {
    InitializationCheck();
    if (ISaver<T>* saver = Saver()) saver->Delete();
  }

  // The worker reads `*data` while the caller waits.
  void SaveConcurrent(const T* data) {
    InitializationCheck();
    RunWorker([this, data] {
      if (ISaver<T>* saver = Saver()) saver->Save(data);
    });
  }
  void SaveConcurrent(const T& data) { SaveConcurrent(&data); }

  T LoadConcurrent() {
    InitializationCheck();
    T result{};
    RunWorker([this, &result] {
      if (ISaver<T>* saver = Saver()) result = saver->Load();
    });
    return result;
  }

 private:
  DataController() = default;

  void InitSaver(SaveType saveType) {
    saverType = saveType;
    saverFolder = engine::Application::persistentDataPath();
    switch (saveType) {
      case SaveType::Binary:
        dataSaver = std::make_unique<BinarySaver<T>>();
        break;
      case SaveType::Json:
        dataSaver = std::make_unique<JsonSaver<T>>();
        break;
    }
  }

  // On the caller's thread, before every operation.
  void InitializationCheck() {
    if (isInitialized) {
      if (dataSaver && saverFolder != engine::Application::persistentDataPath()) InitSaver(saverType);
      return;
    }
    engine::Log::Info("DataController is not initialized, initializing with Json save type");
    Initialize(SaveType::Json);
  }

  ISaver<T>* Saver() const {
    if (!dataSaver) engine::Log::Error("DataController has no saver: initialize it with Binary or Json");
    return dataSaver.get();
  }

  template <class Body>
  static void RunWorker(Body body) {
#ifdef __EMSCRIPTEN__
    // A browser page has no threads to spare; the caller waited for the worker anyway.
    try {
      body();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Concurrent data operation failed: ") + e.what());
    } catch (...) {
      engine::Log::Error("Concurrent data operation failed: unknown failure");
    }
    return;
#endif
    std::thread worker([&body] {
      try {
        body();
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Concurrent data operation failed: ") + e.what());
      } catch (...) {
        engine::Log::Error("Concurrent data operation failed: unknown failure");
      }
    });
    worker.join();
  }

  std::unique_ptr<ISaver<T>> dataSaver;
  SaveType saverType = SaveType::Json;  // of dataSaver
  std::string saverFolder;              // the data folder dataSaver was made for
  bool isInitialized = false;
};

}  // namespace EngineExtensions
