// Fails unless the module is a WASI command that any WASI preview 1 runtime
// can run, and no larger than the build means it to be: it imports nothing
// but WASI's functions, exports its entry point _start and its memory, and
// has at most MAX_BYTES bytes.
// Usage: node wasm_module.mjs MODULE MAX_BYTES

import { readFile } from 'node:fs/promises';

const [path, maxBytes] = process.argv.slice(2);
const bytes = await readFile(path);
const module = await WebAssembly.compile(bytes);
const problems = [];
for (const { module: from, name } of WebAssembly.Module.imports(module))
    if (from !== 'wasi_snapshot_preview1')
        problems.push(`imports ${from}.${name}, which is not WASI's`);
const exports = WebAssembly.Module.exports(module).map(({ name, kind }) => `${kind} ${name}`);
for (const wanted of ['function _start', 'memory memory'])
    if (!exports.includes(wanted))
        problems.push(`does not export ${wanted}, so it is not a WASI command`);
if (bytes.length > Number(maxBytes))
    problems.push(`has ${bytes.length} bytes, more than ${maxBytes}`);
for (const problem of problems)
    console.log(`${path}: ${problem}`);
if (problems.length === 0)
    console.log(`${path}: a WASI command of ${bytes.length} bytes`);
process.exitCode = problems.length === 0 ? 0 : 1;
