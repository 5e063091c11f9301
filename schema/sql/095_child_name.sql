-- The child's reading and name of M_RIYOUSYA (see 010_masters.sql for the script
-- conventions).
--
-- The upgrader's first two steps give JIDOU_KANA and JIDOU_NAME the type of the domain
-- RDB$363, a name the server generated for a column of the shipped database. Firebird names
-- a column's implicit domain RDB$<n> from its counter RDB$FIELD_NAME and refuses such a
-- name in CREATE DOMAIN, so this script moves the counter to 362 (by creating and dropping a
-- scratch table with the missing number of columns) and then adds JIDOU_KANA, whose domain
-- becomes RDB$363. JIDOU_NAME has the same type, so both steps change nothing on the seed
-- and every later run of the upgrader finds the same domain again. When the scripts before
-- this one have already used more than 362 domains the build stops here with an error
-- naming SEED_DOMAIN_COUNTER_PAST_RDB363: the child columns must then move to an earlier
-- script.

SET TERM ^ ;

EXECUTE BLOCK
AS
    DECLARE N INTEGER;
    DECLARE I INTEGER;
    DECLARE COLS VARCHAR(8000);
BEGIN
    N = 362 - GEN_ID(RDB$FIELD_NAME, 0);
    IF (N < 0) THEN
        EXECUTE STATEMENT 'SELECT 1 FROM SEED_DOMAIN_COUNTER_PAST_RDB363';
    IF (N > 0) THEN
    BEGIN
        COLS = 'C1 INTEGER';
        I = 2;
        WHILE (I <= N) DO
        BEGIN
            COLS = COLS || ', C' || I || ' INTEGER';
            I = I + 1;
        END
        EXECUTE STATEMENT 'CREATE TABLE SEED_DOMAIN_COUNTER (' || COLS || ')';
    END
END^

EXECUTE BLOCK
AS
BEGIN
    IF (EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SEED_DOMAIN_COUNTER')) THEN
        EXECUTE STATEMENT 'DROP TABLE SEED_DOMAIN_COUNTER';
END^

SET TERM ; ^

-- Implicit domain RDB$363.
ALTER TABLE M_RIYOUSYA ADD JIDOU_KANA VARCHAR(80);
ALTER TABLE M_RIYOUSYA ADD JIDOU_NAME VARCHAR(80);
-- Back to their places after the person liable for support, as the register lists them.
ALTER TABLE M_RIYOUSYA ALTER COLUMN JIDOU_KANA POSITION 22;
ALTER TABLE M_RIYOUSYA ALTER COLUMN JIDOU_NAME POSITION 23;
