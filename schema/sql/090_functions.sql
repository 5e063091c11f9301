-- Functions the program's queries call (see 010_masters.sql for the script conventions).

SET TERM ^ ;

-- DIV(A, B): integer division truncated towards zero, as the server's old function library
-- gave it (DIV(7, 2) = 3, DIV(-7, 2) = -3), e.g. DIV(SERVICE_DATE, 100) for the month of a
-- day. A NULL argument gives NULL. In dialect 1 "/" on integers yields a double, so the
-- remainder is taken off first and the quotient is exact. Division by zero is an error.
CREATE FUNCTION DIV (A INTEGER, B INTEGER) RETURNS INTEGER
AS
BEGIN
    RETURN CAST((A - MOD(A, B)) / B AS INTEGER);
END^

SET TERM ; ^
