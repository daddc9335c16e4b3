// Validates the release's SBOM with the CycloneDX library's strict JSON
// validator for CycloneDX 1.6, which refuses what the schema does not know
// too: node sbom_valid.mjs SBOM. The build copies this file beside the
// node_modules folder that npm ci fills from package-lock.json.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const { Validation } = createRequire(import.meta.url)('@cyclonedx/cyclonedx-library');
const [file] = process.argv.slice(2);
// The schema's version, as the library's enumeration of versions spells it.
const validator = new Validation.JsonStrictValidator('1.6');
const errors = await validator.validate(readFileSync(file, 'utf8'));
if (errors !== null) {
    console.log(`${file} is not valid CycloneDX 1.6:`);
    console.log(JSON.stringify(errors, null, 2));
    process.exit(1);
}
console.log(`${file}: valid CycloneDX 1.6`);
