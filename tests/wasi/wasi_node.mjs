// Runs a WASI command module under Node.js's own WASI, as a caller would run
// a program: node wasi_node.mjs MODULE [ARGUMENT...]. The module gets the
// arguments, the environment and the three standard streams as they are,
// and no folder; its exit status is the runner's.

// The global process, not node:process: importing that module reads
// process.stdout, and so opens it, which makes a pipe behind it
// non-blocking for everyone who shares it.
import { readFile } from 'node:fs/promises';

// Node warns on standard error that WASI is experimental, and standard
// error is the module's.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const [module, ...args] = process.argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: [module, ...args], env: process.env, returnOnExit: true });
const instance = await WebAssembly.instantiate(await WebAssembly.compile(await readFile(module)),
    { wasi_snapshot_preview1: wasi.wasiImport });
process.exitCode = wasi.start(instance);
