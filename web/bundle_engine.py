"""Writes the page's engine script: the engine's and the worker's code as texts, which the page
runs from blob: addresses, in the page and in a Web Worker, and the engine's WebAssembly in
base64, which the page hands to the engine. A page opened from a file:// address may load no
.wasm beside it nor start a worker from a file, so all of it comes with the page's own script.

    bundle_engine.py ENGINE_JS ENGINE_WASM WORKER_JS OUTPUT_JS
"""
import base64
import json
import sys

engine_path, wasm_path, worker_path, output_path = sys.argv[1:]
with open(engine_path, encoding="utf-8") as engine:
    engine_source = engine.read()
with open(wasm_path, "rb") as wasm:
    engine_binary = base64.b64encode(wasm.read()).decode("ascii")
with open(worker_path, encoding="utf-8") as worker:
    worker_source = worker.read()
with open(output_path, "w", encoding="utf-8") as output:
    output.write("// Kelpo's engine, as WebAssembly, and its worker: built, not edited.\n")
    output.write("const KelpoEngineSource = " + json.dumps(engine_source) + ";\n")
    output.write('const KelpoEngineBinary = "' + engine_binary + '";\n')
    output.write("const KelpoWorkerSource = " + json.dumps(worker_source) + ";\n")
